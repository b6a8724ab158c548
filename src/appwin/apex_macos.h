/* The edition's native functions (plain C linkage): the running
 * applications and on-screen windows as JSON, cover placement and
 * application activation. Texts they hand out are heap UTF-8 that the caller
 * frees with apex_macos_free_cstr; nothing here fails: without data the
 * answer is an empty result. */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A compact JSON array of {"pid", "bundle_id", "name", "is_frontmost",
 * "is_hidden"}: the regular applications other than this one, in launch
 * order. "[]" when the text cannot be made. Any thread. */
char* apex_macos_list_running_apps_json(void);

/* A compact JSON object {"frontmost_bundle_id", "frontmost_pid" (-1: none),
 * "windows": [{"window_id", "pid", "bundle_id", "owner_name", "title", "x",
 * "y", "width", "height"}]}: other applications' ordinary visible windows,
 * front to back. Any thread. */
char* apex_macos_list_onscreen_windows_json(void);

/* Frees a text of an apex_macos_ function; null is ignored. */
void apex_macos_free_cstr(char* text);

/* Places a cover window over the window numbered `target` (0: in front of
 * everything), at (x, y, width, height) in window-server coordinates (top
 * left of the main display, y downward). Runs at once on the main thread,
 * else queued there without waiting. A null window does nothing. */
void apex_macos_sync_app_curtain_window(void* native_window, uint32_t target, bool ignore_mouse,
                                        bool make_key, double x, double y, double width,
                                        double height);

/* Activates the first running, not terminated application with this bundle
 * identifier, on the main queue; returns at once. Null or empty: nothing. */
void apex_macos_activate_app_by_bundle_id(const char* bundle_id);

#ifdef __cplusplus
}
#endif
