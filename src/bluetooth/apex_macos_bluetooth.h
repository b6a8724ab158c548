/* The edition's Bluetooth natives (plain C linkage). Their texts are heap
 * UTF-8 JSON that the caller frees with apex_macos_free_cstr; they never
 * fail: without permission or data they answer an empty result. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Switches BLE listening on (non-zero) or off and answers the listener's
 * state with every advertised name heard in the last 30 s:
 * {"state": name, "devices": [{"name", "samples": [[age ms, RSSI], ...]}]}.
 * Blocks until the listener's queue has run it; never call it from there. */
char* apex_macos_ble_listen_json(int listen);

/* The paired devices in the system's order: {"devices": [{"address",
 * "name", "connected", "rssi" (only when connected and known)}]}. */
char* apex_macos_paired_bluetooth_json(void);

#ifdef __cplusplus
}
#endif
