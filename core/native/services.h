/* Small system services: pointer position, idle time, Accessibility trust,
 * Touch ID, keep-awake assertions, the system's own lock screen and the
 * battery. None reports an error: each degrades to a fixed default. */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the pointer position (global points, origin top left of the main
 * display) to each output that is not null; (0, 0) when the system gives no
 * position. */
void hush_macos_get_cursor_pos(double* x, double* y);

/* Seconds since the last input event of any kind, as the system reports them
 * (the caller decides what negative, not-a-number or huge values mean). */
double hush_macos_seconds_since_last_input(void);

/* Whether this system can run a HID-level input tap at all (given the
 * Accessibility trust). False on a desktop that hands input straight to the
 * focused window: locks there rely on focused shields instead. */
bool hush_macos_input_tap_supported(void);

/* The settings link that opens the Accessibility list. */
#define HUSH_ACCESSIBILITY_SETTINGS_URL \
  "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"

/* prompt 0: whether the process is trusted for Accessibility. Otherwise also
 * opens the Accessibility list in the system settings (every time), or, when
 * that cannot be opened, lets the system show its own trust prompt. */
bool hush_macos_check_accessibility(uint8_t prompt);

/* Whether Touch ID can be evaluated now. */
bool hush_macos_can_use_biometrics(void);

/* Called exactly once with the user pointer, 1 for success or 0, and a
 * message that lives only until the callback returns. */
typedef void (*HushBiometricCallback)(void* user, int32_t success, const char* message);

/* Shows the Touch ID prompt with the reason (UTF-8; null: "HushCurtain") and
 * returns at once. The callback runs on a system thread when the prompt
 * answers (message: the system's error text, or empty), or on the calling
 * thread before this returns when Touch ID cannot be evaluated (message: the
 * system's text, or "Biometrics unavailable"). */
void hush_macos_authenticate_biometrics(const char* reason, HushBiometricCallback callback,
                                        void* user);

/* The keep-awake name of both idle-sleep assertions. */
#define HUSH_KEEP_AWAKE_ASSERTION_NAME \
  "HushCurtain keeping system and display active for AI Agent execution"

/* enable: holds the display and system idle-sleep assertions (true when at
 * least one is held; a second call does nothing and answers true). disable:
 * releases them (true when they were held, else false). */
bool hush_macos_set_keep_awake(bool enable);

/* Whether the system's own lock screen is up. */
bool hush_macos_screen_locked(void);

/* Battery charge in percent of the first described power source (100 when
 * there is none or no usable capacity); on_ac (may be null) tells whether the
 * machine runs on mains power (true by default). */
int32_t hush_macos_get_battery_percent(bool* on_ac);

#ifdef __cplusplus
}
#endif
