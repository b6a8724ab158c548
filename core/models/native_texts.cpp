#include "core/models/native_texts.h"

namespace curtain_core::native_texts {

namespace json = util::json;

json::ReadResult read_json(const json::Value& v, NativeTexts& out) {
  return json::RecordReader("NativeTexts")
      .field("trayLock", out.tray_lock, json::kRequired)
      .field("trayPreview", out.tray_preview, json::kRequired)
      .field("trayOpen", out.tray_open, json::kRequired)
      .field("trayQuit", out.tray_quit, json::kRequired)
      .field("unlockScreenPrompt", out.unlock_screen_prompt, json::kRequired)
      .field("unlockWindowPrompt", out.unlock_window_prompt, json::kRequired)
      .read(v);
}

void write_json(json::Stream& out, const NativeTexts& t) {
  json::ObjectStream(out)
      .field("trayLock", t.tray_lock)
      .field("trayPreview", t.tray_preview)
      .field("trayOpen", t.tray_open)
      .field("trayQuit", t.tray_quit)
      .field("unlockScreenPrompt", t.unlock_screen_prompt)
      .field("unlockWindowPrompt", t.unlock_window_prompt);
}

util::Result<void, std::string> set_native_texts(std::string_view window_label, NativeTexts texts,
                                                 const TrayTextSetter& set_tray_texts,
                                                 const NativeTextsStore& store) {
  if (window_label != kMainWindowLabel) return util::Err{std::string(kNotMainWindowError)};
  if (set_tray_texts) {
    if (auto r = set_tray_texts(texts); !r) return util::Err{std::move(r).error()};
  }
  store(std::move(texts));
  return {};
}

}  // namespace curtain_core::native_texts
