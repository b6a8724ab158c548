/* The accessibility guide panel: a small floating panel over the system
 * settings window that shows the user how to add the application to the
 * Accessibility list, and follows that window while it moves. Both functions
 * may be called from any thread: each queues its work on the main thread
 * (runs it there directly when called there) and returns at once. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the system settings at the Accessibility list and, unless the
 * process is trusted already, shows the guide (replacing one that is open).
 * The five texts are NUL-terminated UTF-8, already translated: the bundle
 * mode's instruction beside the arrow, the manual mode's only text, the
 * bundle mode's bottom line, the row's tooltip, and the close button's label.
 * A null text reads as empty; invalid UTF-8 is replaced by U+FFFD. */
void hush_macos_open_accessibility_guide(const char* instructions, const char* manual,
                                         const char* detail, const char* repair, const char* close);

/* Closes the guide and lets go of it; nothing when none is open. */
void hush_macos_close_accessibility_guide(void);

#ifdef __cplusplus
}
#endif
