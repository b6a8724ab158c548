// The status line under the Bluetooth away-lock switch.
import type { i18n as I18n } from "i18next";
import type { BluetoothGuardConfig, BluetoothGuardRuntime } from "./servicesRecords";

export function bluetoothStatus(i18n: I18n, config: BluetoothGuardConfig, runtime: BluetoothGuardRuntime): string {
  if (!config.enabled) return i18n.t("apex:bluetooth.status.off");
  if (config.selectedDevices.length === 0) return i18n.t("apex:bluetooth.status.choose");
  switch (runtime.guardState) {
    case "paused_bt_off":
      return i18n.t("apex:bluetooth.status.paused");
    case "armed_present":
      return i18n.t("apex:bluetooth.status.present", { count: config.disconnectGraceSec });
    case "grace_countdown":
      return i18n.t("apex:bluetooth.status.leaving", { count: runtime.graceRemainingSec ?? 1 });
    case "locked_waiting_return":
      return i18n.t("apex:bluetooth.status.locked");
    default:
      return i18n.t("apex:bluetooth.status.waiting");
  }
}

/** Addresses compare without regard to letter case. */
export const sameAddress = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();
