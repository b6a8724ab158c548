#include "src/services/desktop_platform.h"

#include "src/appwin/apex_macos.h"
#include "src/appwin/cover_placement.h"

namespace hushcurtain_apex_lib::apex_services {

namespace {

class NativeDesktopPlatform final : public DesktopPlatform {
 public:
  std::vector<RunningAppInfo> list_running_apps() override {
    return apex_platform::list_running_apps();
  }
  DesktopWindowSnapshot list_onscreen_windows() override {
    return apex_platform::list_onscreen_windows();
  }
  void sync_cover(const deskapp::WebviewWindow& cover, const CoverPlacement& p) override {
    apex_platform::sync_app_curtain_window(cover, p.target_window_id, p.ignore_mouse, p.make_key,
                                           p.x, p.y, p.width, p.height);
  }
  void activate_app(const std::string& bundle_id) override {
    apex_macos_activate_app_by_bundle_id(bundle_id.c_str());
  }
};

}  // namespace

std::shared_ptr<DesktopPlatform> system_desktop_platform() {
  return std::make_shared<NativeDesktopPlatform>();
}

}  // namespace hushcurtain_apex_lib::apex_services
