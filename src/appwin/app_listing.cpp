#include "src/appwin/app_listing.h"

#include <optional>

#include "core/native/utf8.h"
#include "core/util/unicode.h"
#include "src/appwin/apex_macos.h"

namespace hushcurtain_apex_lib::apex_platform {

namespace json = curtain_core::util::json;
using json::kRequired;

json::ReadResult read_json(const json::Value& v, RunningAppInfo& out) {
  return json::RecordReader("RunningAppInfo")
      .field("pid", out.pid, kRequired)
      .field("bundleId", out.bundle_id, kRequired)
      .alias("bundle_id")
      .field("name", out.name, kRequired)
      .field("isFrontmost", out.is_frontmost, kRequired)
      .alias("is_frontmost")
      .field("isHidden", out.is_hidden, kRequired)
      .alias("is_hidden")
      .objects_only()
      .read(v);
}

json::ReadResult read_json(const json::Value& v, OnScreenWindowInfo& out) {
  return json::RecordReader("OnScreenWindowInfo")
      .field("windowId", out.window_id, kRequired)
      .alias("window_id")
      .field("pid", out.pid, kRequired)
      .field("bundleId", out.bundle_id, kRequired)
      .alias("bundle_id")
      .field("ownerName", out.owner_name, kRequired)
      .alias("owner_name")
      .field("title", out.title)
      .field("x", out.x, kRequired)
      .field("y", out.y, kRequired)
      .field("width", out.width, kRequired)
      .field("height", out.height, kRequired)
      .objects_only()
      .read(v);
}

json::ReadResult read_json(const json::Value& v, DesktopWindowSnapshot& out) {
  return json::RecordReader("DesktopWindowSnapshot")
      .field("frontmostBundleId", out.frontmost_bundle_id, kRequired)
      .alias("frontmost_bundle_id")
      .field("frontmostPid", out.frontmost_pid, kRequired)
      .alias("frontmost_pid")
      .field("windows", out.windows, kRequired)
      .objects_only()
      .read(v);
}

void write_json(json::Stream& out, const RunningAppInfo& app) {
  json::ObjectStream(out)
      .field("pid", app.pid)
      .field("bundleId", app.bundle_id)
      .field("name", app.name)
      .field("isFrontmost", app.is_frontmost)
      .field("isHidden", app.is_hidden);
}

void write_json(json::Stream& out, const OnScreenWindowInfo& w) {
  json::ObjectStream(out)
      .field("windowId", w.window_id)
      .field("pid", w.pid)
      .field("bundleId", w.bundle_id)
      .field("ownerName", w.owner_name)
      .field("title", w.title)
      .field("x", w.x)
      .field("y", w.y)
      .field("width", w.width)
      .field("height", w.height);
}

std::vector<RunningAppInfo> read_running_apps(std::string_view text) {
  auto read = json::read_text<std::vector<RunningAppInfo>>(text);
  return read ? std::move(read).value() : std::vector<RunningAppInfo>{};
}

DesktopWindowSnapshot read_window_snapshot(std::string_view text) {
  auto read = json::read_text<DesktopWindowSnapshot>(text);
  return read ? std::move(read).value() : DesktopWindowSnapshot{};
}

namespace {
// Takes a native text (freeing it) as valid UTF-8; none for a null text.
std::optional<std::string> take_native_text(char* raw) {
  if (raw == nullptr) return std::nullopt;
  std::string text(raw);
  apex_macos_free_cstr(raw);
  if (!curtain_core::util::is_valid_utf8(text)) text = curtain_native::valid_utf8(text);
  return text;
}
}  // namespace

std::vector<RunningAppInfo> take_running_apps(char* native_text) {
  const auto text = take_native_text(native_text);
  return text ? read_running_apps(*text) : std::vector<RunningAppInfo>{};
}

DesktopWindowSnapshot take_window_snapshot(char* native_text) {
  const auto text = take_native_text(native_text);
  return text ? read_window_snapshot(*text) : DesktopWindowSnapshot{};
}

std::vector<RunningAppInfo> list_running_apps() {
  return take_running_apps(apex_macos_list_running_apps_json());
}

DesktopWindowSnapshot list_onscreen_windows() {
  return take_window_snapshot(apex_macos_list_onscreen_windows_json());
}

}  // namespace hushcurtain_apex_lib::apex_platform
