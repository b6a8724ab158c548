// What the window lock needs of the desktop: the running applications, the
// on-screen windows of other applications, placing a cover over a window and
// bringing an application to the front. Behind an interface so that tests
// script the desktop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/util/json.h"
#include "deskapp/window.h"

namespace hushcurtain_apex_lib::apex_services {

namespace json = curtain_core::util::json;

// The reverse-domain prefix of this product's own applications: their
// windows are never locked.
inline constexpr const char* kOwnBundleIdPrefix = "com.hushcurtain.";

struct RunningAppInfo {
  std::int32_t pid = 0;
  std::string bundle_id;
  std::string name;
  bool is_frontmost = false;
  bool is_hidden = false;

  friend bool operator==(const RunningAppInfo&, const RunningAppInfo&) = default;
};

// Frame in the window server's space: points, origin at the top left of the
// main display, y downward.
struct OnScreenWindowInfo {
  std::uint32_t window_id = 0;
  std::int32_t pid = 0;
  std::string bundle_id;
  std::string owner_name;
  std::string title;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const OnScreenWindowInfo&, const OnScreenWindowInfo&) = default;
};

struct DesktopWindowSnapshot {
  std::string frontmost_bundle_id;
  std::int32_t frontmost_pid = 0;
  std::vector<OnScreenWindowInfo> windows;  // front to back
};

json::Out to_json_value(const RunningAppInfo& a);
json::Out to_json_value(const OnScreenWindowInfo& w);

// Where a cover goes and how it behaves.
struct CoverPlacement {
  std::uint32_t target_window_id = 0;
  bool ignore_mouse = false;
  bool make_key = false;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

class DesktopPlatform {
 public:
  virtual ~DesktopPlatform() = default;
  // Never fail: an empty answer when nothing can be read. Any thread.
  virtual std::vector<RunningAppInfo> list_running_apps() = 0;
  virtual DesktopWindowSnapshot list_onscreen_windows() = 0;
  // Places `cover` directly above its target. Main thread.
  virtual void sync_cover(const deskapp::WebviewWindow& cover, const CoverPlacement& placement) = 0;
  // Brings the first running instance of the application to the front;
  // returns at once. Any thread.
  virtual void activate_app(const std::string& bundle_id) = 0;
};

// The platform of the running application.
std::shared_ptr<DesktopPlatform> system_desktop_platform();

}  // namespace hushcurtain_apex_lib::apex_services
