#include <string>

#include "core/native/main_thread.h"
#include "macsim/application.h"
#include "macsim/dispatch.h"
#include "macsim/displays.h"
#include "macsim/native_window.h"
#include "macsim/running_apps.h"
#include "src/appwin/apex_macos.h"

namespace {

// The covered application's own level, so the cover sits among its windows.
constexpr std::int64_t kNormalLevel = 0;
// Joins all Spaces (1), stays out of the window cycle (64), goes along with
// full-screen windows (256).
constexpr std::uint64_t kCoverCollectionBehavior = 1 | 64 | 256;
constexpr std::uint64_t kSharingNone = 0;  // invisible to capture and sharing
constexpr std::int32_t kOrderAbove = 1;
constexpr double kNoScreenHeight = 900;

struct Placement {
  std::uint32_t target = 0;
  bool ignore_mouse = false;
  bool make_key = false;
  double x = 0, y = 0, width = 0, height = 0;
};

void place(macsim::NativeWindow& window, const Placement& p) {
  const auto screens = macsim::displays::screens();
  // Only the first screen's height turns the top-left y around.
  const double h = screens.empty() ? kNoScreenHeight : screens.front().frame.height;
  window.set_level(kNormalLevel);
  window.set_collection_behavior(kCoverCollectionBehavior);
  window.set_sharing_type(kSharingNone);
  window.set_ignores_mouse_events(p.ignore_mouse);
  window.set_opaque(false);
  window.set_background_color("clear");
  window.set_has_shadow(false);
  window.set_movable(false);
  window.set_movable_by_window_background(false);
  window.set_frame(macsim::Rect{p.x, h - p.y - p.height, p.width, p.height}, true);
  if (p.target != 0) {
    window.order_window(kOrderAbove, p.target);
  } else {
    window.order_front_regardless();
  }
  if (p.make_key && !p.ignore_mouse) {
    macsim::application::activate_ignoring_other_apps(true);
    window.make_key_window();
  }
}

}  // namespace

extern "C" void apex_macos_sync_app_curtain_window(void* native_window, uint32_t target,
                                                   bool ignore_mouse, bool make_key, double x,
                                                   double y, double width, double height) {
  if (native_window == nullptr) return;
  auto* window = static_cast<macsim::NativeWindow*>(native_window);
  // Queued work keeps the window alive, as a retained window would be.
  macsim::NativeWindowHandle keep = window->weak_from_this().lock();
  const Placement p{target, ignore_mouse, make_key, x, y, width, height};
  curtain_native::run_on_main([window, keep, p] { place(*window, p); });
}

extern "C" void apex_macos_activate_app_by_bundle_id(const char* bundle_id) {
  if (bundle_id == nullptr) return;
  std::string id(bundle_id);
  if (id.empty()) return;
  // Always queued, even on the main thread: callers never wait for it.
  macsim::dispatch_async_main([id = std::move(id)] {
    for (const auto& app : macsim::running_apps::with_bundle_identifier(id)) {
      if (app.terminated) continue;
      // Brings the application forward, not every one of its windows.
      macsim::running_apps::activate(app.pid, macsim::running_apps::kActivateIgnoringOtherApps);
      return;
    }
  });
}
