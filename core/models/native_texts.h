// The six translated texts that macOS itself shows (tray menu items and the
// reason lines of the two Touch ID prompts), pushed by the main window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/util/json.h"
#include "core/util/result.h"

namespace curtain_core::native_texts {

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kNotMainWindowError = "only the main window sets these";

struct NativeTexts {
  std::string tray_lock;
  std::string tray_preview;
  std::string tray_open;
  std::string tray_quit;
  std::string unlock_screen_prompt;
  std::string unlock_window_prompt;

  friend bool operator==(const NativeTexts&, const NativeTexts&) = default;
};

// An object with the six keys (all required, others ignored) or an array of
// exactly six strings in field order.
util::json::ReadResult read_json(const util::json::Value& v, NativeTexts& out);
void write_json(util::json::Stream& out, const NativeTexts& t);

// Relabels the tray menu; fails with a display text.
using TrayTextSetter = std::function<util::Result<void, std::string>(const NativeTexts&)>;
// Replaces the record kept in the engine state (under the engine lock).
using NativeTextsStore = std::function<void(NativeTexts)>;

// The body of "set_native_texts": only the window labelled "main" may set
// the texts; the tray is relabelled first and the record is stored only
// when that worked. Errors are plain text.
util::Result<void, std::string> set_native_texts(std::string_view window_label, NativeTexts texts,
                                                 const TrayTextSetter& set_tray_texts,
                                                 const NativeTextsStore& store);

}  // namespace curtain_core::native_texts
