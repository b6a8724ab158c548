// The running applications and other applications' on-screen windows, read
// from the natives. Nothing fails: a missing or unreadable text is an empty
// result (nothing running, no windows), never a partial one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.h"

namespace hushcurtain_apex_lib::apex_platform {

struct RunningAppInfo {
  std::int32_t pid = 0;
  std::string bundle_id;  // empty when the application has none
  std::string name;
  bool is_frontmost = false;
  bool is_hidden = false;

  friend bool operator==(const RunningAppInfo&, const RunningAppInfo&) = default;
};

struct OnScreenWindowInfo {
  std::uint32_t window_id = 0;  // the window server's number: a cover's target
  std::int32_t pid = 0;
  std::string bundle_id;
  std::string owner_name;
  std::string title;
  // Points, origin at the top left of the main display, y downward.
  double x = 0, y = 0, width = 0, height = 0;

  friend bool operator==(const OnScreenWindowInfo&, const OnScreenWindowInfo&) = default;
};

struct DesktopWindowSnapshot {
  std::string frontmost_bundle_id;
  std::int32_t frontmost_pid = 0;           // 0 in the empty snapshot
  std::vector<OnScreenWindowInfo> windows;  // front to back

  friend bool operator==(const DesktopWindowSnapshot&, const DesktopWindowSnapshot&) = default;
};

// Readers accept the lowerCamelCase keys and their snake_case forms; a key
// given twice (in either spelling) makes the record unreadable.
curtain_core::util::json::ReadResult read_json(const curtain_core::util::json::Value& v,
                                               RunningAppInfo& out);
curtain_core::util::json::ReadResult read_json(const curtain_core::util::json::Value& v,
                                               OnScreenWindowInfo& out);
curtain_core::util::json::ReadResult read_json(const curtain_core::util::json::Value& v,
                                               DesktopWindowSnapshot& out);
// Writers: the lowerCamelCase keys, all of them.
void write_json(curtain_core::util::json::Stream& out, const RunningAppInfo& app);
void write_json(curtain_core::util::json::Stream& out, const OnScreenWindowInfo& window);

// A native text as its list or snapshot; empty on any reading failure (the
// whole text must be one JSON value).
std::vector<RunningAppInfo> read_running_apps(std::string_view text);
DesktopWindowSnapshot read_window_snapshot(std::string_view text);

// A text handed out by a native (null: none), read and then freed with
// apex_macos_free_cstr; invalid UTF-8 is replaced before reading.
std::vector<RunningAppInfo> take_running_apps(char* native_text);
DesktopWindowSnapshot take_window_snapshot(char* native_text);

// From the natives, on the calling thread.
std::vector<RunningAppInfo> list_running_apps();
DesktopWindowSnapshot list_onscreen_windows();

}  // namespace hushcurtain_apex_lib::apex_platform
