#include "src/services/desktop_platform.h"

namespace hushcurtain_apex_lib::apex_services {

json::Out to_json_value(const RunningAppInfo& a) {
  return json::ObjectWriter()
      .field("pid", a.pid)
      .field("bundleId", a.bundle_id)
      .field("name", a.name)
      .field("isFrontmost", a.is_frontmost)
      .field("isHidden", a.is_hidden)
      .take();
}

json::Out to_json_value(const OnScreenWindowInfo& w) {
  return json::ObjectWriter()
      .field("windowId", w.window_id)
      .field("pid", w.pid)
      .field("bundleId", w.bundle_id)
      .field("ownerName", w.owner_name)
      .field("title", w.title)
      .field("x", w.x)
      .field("y", w.y)
      .field("width", w.width)
      .field("height", w.height)
      .take();
}

namespace {

// Until the edition's application and window natives join, the desktop
// shows no other applications; covers still get the framework's settings.
class FrameworkOnlyPlatform final : public DesktopPlatform {
 public:
  std::vector<RunningAppInfo> list_running_apps() override { return {}; }
  DesktopWindowSnapshot list_onscreen_windows() override { return {}; }
  void sync_cover(const deskapp::WebviewWindow& cover, const CoverPlacement& placement) override {
    (void)cover.set_content_protected(true);
    (void)cover.set_ignore_cursor_events(placement.ignore_mouse);
    (void)cover.set_position(deskapp::logical_position(placement.x, placement.y));
    (void)cover.set_size(deskapp::logical_size(placement.width, placement.height));
  }
  void activate_app(const std::string&) override {}
};

}  // namespace

std::shared_ptr<DesktopPlatform> system_desktop_platform() {
  return std::make_shared<FrameworkOnlyPlatform>();
}

}  // namespace hushcurtain_apex_lib::apex_services
