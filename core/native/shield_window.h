/* Native settings of a shield window and the fallback kiosk presentation.
 * Both run their work on the main thread (directly when called there, else
 * queued without waiting), so they are safe from any thread. */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  HUSH_SHIELD_WINDOW_LEVEL = 1050,       /* above the screen-saver level 1000 */
  HUSH_SHIELD_COLLECTION_BEHAVIOR = 337, /* all spaces 1 + stationary 16 + ignores cycle 64
                                            + full-screen auxiliary 256 */
  HUSH_SHIELD_SHARING_NONE = 0,          /* left out of screenshots and recordings */
  HUSH_KIOSK_PRESENTATION_OPTIONS = 490  /* hide Dock 2 + hide menu bar 8 + no process
                                            switching 32 + no force quit 64 + no session
                                            termination 128 + no hide application 256 */
};

/* Configures the native window behind a shield (a macsim::NativeWindow owned
 * through its handle; null does nothing). passive: the input tap runs, so the
 * window ignores the mouse and is only ordered to the front; otherwise it is
 * made key. The frame follows the screen of display_id when that is not 0. */
void hush_macos_configure_shield_window(void* native_window, uint32_t display_id, bool passive);

/* on: presentation options 490 and the application activated ignoring other
 * applications; off: presentation options 0. */
void hush_macos_set_fallback_kiosk_mode(bool on);

#ifdef __cplusplus
}
#endif
