/* The online displays as a JSON text (one record per display that mirrors no
 * other), and the free function for every text the native layer hands out. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* A newly allocated zero-terminated UTF-8 JSON array of display records with
 * the keys display_id, hardware_id, name, x, y, width, height, scale_factor,
 * is_builtin, is_primary (in this order); "[]" on failure. Free it with
 * hush_macos_free_cstr. */
char* hush_macos_get_displays_json(void);

/* Frees a text returned by the native layer; null does nothing. */
void hush_macos_free_cstr(char* text);

#ifdef __cplusplus
}
#endif
