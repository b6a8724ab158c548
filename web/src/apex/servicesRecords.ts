// The edition services snapshot as the views receive it (the reply of most
// "apex.*" methods and the payload of "curtain-apex://services").
import type { JsonValue, Text, TextOrWords } from "../models/records";

export interface SelectedBtTarget {
  address: string;
  name: string;
}

export type BluetoothLockScope = "all_screens" | "external_only";

export interface BluetoothGuardConfig {
  enabled: boolean;
  selectedDevices: SelectedBtTarget[];
  disconnectGraceSec: number;
  useRssiThreshold: boolean;
  rssiThresholdDbm: number;
  lockScope: BluetoothLockScope | string;
}

export interface BluetoothDeviceView {
  address: string;
  name: string;
  near: boolean;
  signalDbm: number | null;
}

export interface BluetoothGuardRuntime {
  listenState: string;
  guardState: string;
  graceRemainingSec: number | null;
  devices: BluetoothDeviceView[];
  returnMarginDb: number;
  silenceSec: number;
}

export interface QuickLockView {
  key: string;
  scope: string;
  windowId: number | null;
  bundleId: string;
  appName: string;
  windowTitle: TextOrWords;
  themeOverride: string | null;
  effectiveTheme: string;
  allowAgentClickThrough: boolean;
  lastError: Text | null;
}

export interface AutoLockAppRuleView {
  id: string;
  bundleId: string;
  appName: string;
  enabled: boolean;
  themeOverride: string | null;
  effectiveTheme: string;
  hasCustomPassword: boolean;
  allowAgentClickThrough: boolean;
  isLocked: boolean;
  coveredWindowCount: number;
  lastError: Text | null;
}

export interface ApexServicesSnapshot {
  windowSettings: { [key: string]: JsonValue };
  shortcutError: Text | null;
  quickLocks: QuickLockView[];
  autoAppRules: AutoLockAppRuleView[];
  perWindowThemes: Record<string, string>;
  /** Filled only in method replies; events leave it empty. */
  runningApps: Array<{ [key: string]: JsonValue }>;
  /** Filled only in method replies; events leave it empty. */
  openWindows: Array<{ [key: string]: JsonValue }>;
  bluetoothConfig: BluetoothGuardConfig;
  bluetoothRuntime: BluetoothGuardRuntime;
}
