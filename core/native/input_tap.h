/* The HID input tap: while a lock runs, physical keyboard and mouse input is
 * swallowed and reported to the engine, and synthetic input of whitelisted
 * agent processes passes unchanged. Plain C functions; none fails with an
 * error: they answer false or do nothing. */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A locked display in global display points (origin at the top left of the
 * main display, as event locations use). */
typedef struct HushRect {
  double x;
  double y;
  double width;
  double height;
} HushRect;

/* Kinds reported to the physical-input callback. */
enum {
  HUSH_INPUT_POINTER_MOVED = 1, /* x, y: pointer deltas */
  HUSH_INPUT_MOUSE_DOWN = 2,    /* every display locked; button; x, y: pointer deltas */
  HUSH_INPUT_KEY_DOWN = 3,      /* key code, event flags, typed text */
  HUSH_INPUT_SCROLL = 4,        /* x, y: pointer deltas of the event */
  HUSH_INPUT_SYSTEM_KEY = 5,    /* media, volume, brightness and the like */
  HUSH_INPUT_CLICK_AT = 6       /* partial lock; button; x, y: event location */
};

/* Physical input, called on the tap thread: kind, button (0 left, 1 right,
 * 2 and up others), macOS virtual key code, modifier flags, typed text
 * (zero-terminated UTF-8, never null), x and y. */
typedef void (*HushPhysicalInputCallback)(uint32_t kind, int32_t button, int32_t key_code,
                                          uint64_t flags, const char* text, double x, double y);
/* Agent input that passed, called on the tap thread: event type, posting
 * process id and its name ("hush-tagged" for the application's own tagged
 * input, "curtain-self" for its own process). */
typedef void (*HushAgentPassthroughCallback)(uint32_t event_type, int32_t pid, const char* name);

/* Stores the partial flag (non-zero: only the given displays are locked) and
 * the first min(count, 16) rectangles. A null list stores none. */
void hush_macos_set_locked_rects(uint8_t partial, const HushRect* rects, uint64_t count);

/* Stores the strict flag (non-zero: only whitelisted processes may pass) and,
 * when csv is not null, the comma-separated agent names (at most 2047 bytes).
 * Always empties the verdict cache. */
void hush_macos_set_agent_whitelist(uint8_t strict, const char* csv);

/* Starts the tap thread with the two callbacks; false without the
 * Accessibility trust, when a tap already starts or runs (its callbacks stay),
 * or when the tap does not run within 500 ms. */
bool hush_macos_start_hid_tap(HushPhysicalInputCallback on_physical,
                              HushAgentPassthroughCallback on_agent);

/* Stops the tap thread; true once it is idle (at once or within the time-out). */
bool hush_macos_stop_hid_tap(uint32_t timeout_ms);

/* True while the tap runs but is disabled and was not enabled again: it
 * sees no input (the live desktop lost its capture). */
bool hush_macos_hid_tap_lost(void);

/* The application's own source tag, drawn at random once per run. Synthetic
 * input that the application posts itself carries it as its source user data
 * and always passes the tap. Never 0. */
uint32_t hush_macos_own_source_tag(void);

#ifdef __cplusplus
}
#endif
