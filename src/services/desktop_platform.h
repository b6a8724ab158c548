// What the window lock needs of the desktop: the running applications, the
// on-screen windows of other applications, placing a cover over a window and
// bringing an application to the front. Behind an interface so that tests
// script the desktop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "deskapp/window.h"
#include "src/appwin/app_listing.h"
#include "src/appwin/own_bundle.h"

namespace hushcurtain_apex_lib::apex_services {

using apex_platform::DesktopWindowSnapshot;
using apex_platform::OnScreenWindowInfo;
using apex_platform::RunningAppInfo;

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

// The platform of the running application: the edition's natives.
std::shared_ptr<DesktopPlatform> system_desktop_platform();

}  // namespace hushcurtain_apex_lib::apex_services
