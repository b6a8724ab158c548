import { describe, expect, it } from "vitest";
import { i18n } from "../i18n/setup";
import { bluetoothStatus } from "./bluetoothStatus";
import type { BluetoothGuardConfig, BluetoothGuardRuntime } from "./servicesRecords";

const en = i18n.cloneInstance({ lng: "en" });
const config = (change: Partial<BluetoothGuardConfig> = {}): BluetoothGuardConfig => ({
  enabled: true,
  selectedDevices: [{ address: "AA:BB:CC:DD:EE:FF", name: "Phone" }],
  disconnectGraceSec: 5,
  useRssiThreshold: false,
  rssiThresholdDbm: -80,
  lockScope: "all_screens",
  ...change,
});
const runtime = (guardState: string, graceRemainingSec: number | null = null): BluetoothGuardRuntime => ({
  listenState: "listening",
  guardState,
  graceRemainingSec,
  devices: [],
  returnMarginDb: 6,
  silenceSec: 15,
});

describe("bluetoothStatus", () => {
  it.each([
    ["off", config({ enabled: false }), runtime("armed_present"), "Locks your screens when a device you carry leaves."],
    ["no device", config({ selectedDevices: [] }), runtime("armed_present"), "Turn on an iPhone, Apple Watch or another device you carry below. Any one leaving locks."],
    ["paused", config(), runtime("paused_bt_off"), "Paused because Bluetooth is off."],
    ["present", config(), runtime("armed_present"), "Nearby. Locks 5 seconds after any device leaves."],
    ["present, 1 s", config({ disconnectGraceSec: 1 }), runtime("armed_present"), "Nearby. Locks 1 second after any device leaves."],
    ["grace", config(), runtime("grace_countdown", 3), "Device gone. Locking in 3 seconds."],
    ["grace without time", config(), runtime("grace_countdown"), "Device gone. Locking in 1 second."],
    ["locked", config(), runtime("locked_waiting_return"), "Locked. This starts again when the device is back."],
    ["waiting", config(), runtime("waiting_first_presence"), "Starts once the device is nearby."],
    ["disabled guard", config(), runtime("disabled"), "Starts once the device is nearby."],
  ])("%s", (_name, c, r, text) => {
    expect(bluetoothStatus(en, c, r)).toBe(text);
  });
});
