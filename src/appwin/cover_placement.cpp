#include "src/appwin/cover_placement.h"

#include "deskapp/app.h"
#include "src/appwin/apex_macos.h"

namespace hushcurtain_apex_lib::apex_platform {

void sync_app_curtain_window(const deskapp::WebviewWindow& cover, std::uint32_t target,
                             bool ignore_mouse, bool make_key, double x, double y, double width,
                             double height) {
  const auto apply = [cover, ignore_mouse] {
    (void)cover.set_content_protected(true);
    (void)cover.set_ignore_cursor_events(ignore_mouse);
  };
  if (cover.app().is_main_thread()) {
    apply();
  } else {
    (void)cover.app().run_on_main_thread(apply);
  }
  auto native = cover.native_window();
  if (!native.ok() || !native.value()) return;
  apex_macos_sync_app_curtain_window(native.value().get(), target, ignore_mouse, make_key, x, y,
                                     width, height);
}

}  // namespace hushcurtain_apex_lib::apex_platform
