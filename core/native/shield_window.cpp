#include "core/native/shield_window.h"

#include "core/native/main_thread.h"
#include "macsim/application.h"
#include "macsim/displays.h"
#include "macsim/native_window.h"

namespace curtain_native {
namespace {

// In this order: level, collection behaviour, sharing type, ignores mouse
// events, opaque, background colour, shadow, movable, movable by background,
// frame, ordering.
void apply_shield_settings(macsim::NativeWindow& window, std::uint32_t display_id, bool passive) {
  window.set_level(HUSH_SHIELD_WINDOW_LEVEL);
  window.set_collection_behavior(HUSH_SHIELD_COLLECTION_BEHAVIOR);
  window.set_sharing_type(HUSH_SHIELD_SHARING_NONE);
  window.set_ignores_mouse_events(passive);
  window.set_opaque(false);
  window.set_background_color("clear");
  window.set_has_shadow(false);
  window.set_movable(false);
  window.set_movable_by_window_background(false);
  if (display_id != 0) {
    for (const auto& screen : macsim::displays::screens()) {
      if (screen.screen_number && *screen.screen_number == display_id) {
        window.set_frame(screen.frame, true);
        break;
      }
    }
  }
  if (passive) {
    window.order_front_regardless();  // clicks fall through to the tap
  } else {
    window.make_key_and_order_front();  // the shield view takes keys itself
  }
}

}  // namespace
}  // namespace curtain_native

extern "C" void hush_macos_configure_shield_window(void* native_window, uint32_t display_id,
                                                   bool passive) {
  if (native_window == nullptr) return;
  auto* window = static_cast<macsim::NativeWindow*>(native_window);
  // Queued work keeps the window alive, as a retained window would be.
  macsim::NativeWindowHandle keep = window->weak_from_this().lock();
  curtain_native::run_on_main([window, keep, display_id, passive] {
    curtain_native::apply_shield_settings(*window, display_id, passive);
  });
}

extern "C" void hush_macos_set_fallback_kiosk_mode(bool on) {
  curtain_native::run_on_main([on] {
    if (on) {
      macsim::application::set_presentation_options(HUSH_KIOSK_PRESENTATION_OPTIONS);
      macsim::application::activate_ignoring_other_apps(true);
    } else {
      macsim::application::set_presentation_options(0);
    }
  });
}
