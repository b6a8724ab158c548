// The command client: every backend command the views call, with its exact
// argument object. Without the desktop runtime it answers as a demo.
import type {
  AccessibilityGuideTexts,
  AwaySessionSummary,
  CurtainSettings,
  FullAppSnapshot,
  NativeTexts,
} from "../models/records";
import { TextError } from "../i18n/text";
import { desktopBridge, invokeCommand, listenEvent, type DeskappBridge, type Unlisten } from "./bridge";
import { buildDemoAwayHistory, buildDemoSnapshot, DEMO_RECOVERY_CODE, demoExternalDisplayCount } from "./demo";

export const SNAPSHOT_EVENT = "curtain://snapshot";
export const OPEN_PAGE_EVENT = "curtain://open-page";
export const SERVICES_EVENT = "curtain-apex://services";

export interface CommandClient {
  getSnapshot(): Promise<FullAppSnapshot>;
  saveSettings(settings: CurtainSettings): Promise<FullAppSnapshot>;
  setLockShortcut(shortcut: string): Promise<FullAppSnapshot>;
  setNativeTexts(texts: NativeTexts): Promise<void>;
  revealRecoveryCode(password: string): Promise<string>;
  getAwayHistory(): Promise<AwaySessionSummary[]>;
  updatePassword(currentPassword: string, newPassword: string): Promise<FullAppSnapshot>;
  removePassword(currentPassword: string): Promise<FullAppSnapshot>;
  lockScreens(previewSeconds?: number | null, targetScreenIds?: string[] | null): Promise<void>;
  verifyPasswordUnlock(password: string): Promise<void>;
  triggerBiometricUnlock(): Promise<void>;
  emergencyUnlock(recoveryCode: string): Promise<void>;
  requestAccessibilityPermission(texts: AccessibilityGuideTexts): Promise<void>;
  frontendShieldKeyInput(keyCode: string, text: string): Promise<void>;
  frontendShieldClickInput(
    screenHardwareId: string,
    localXNorm: number,
    localYNorm: number,
    screenW: number,
    screenH: number,
  ): Promise<void>;
  pushDemoAgentUpdate(
    agentName: string,
    task: string,
    progressPct?: number | null,
    logLine?: string | null,
  ): Promise<FullAppSnapshot>;
  dismissCompletedSession(): Promise<FullAppSnapshot>;
  invokeExtension<T = unknown>(method: string, params?: Record<string, unknown>): Promise<T>;
  trayPanelAction(action: string, page?: string | null): Promise<void>;
  /** Moves the window with the pointer while the left button is down (main window only). */
  startDragging(): Promise<void>;
  onOpenPage(callback: (page: string) => void): Promise<Unlisten>;
  onSnapshot(callback: (snapshot: FullAppSnapshot) => void): Promise<Unlisten>;
  /** Any other event (for example the edition services event). */
  onEvent<T = unknown>(event: string, callback: (payload: T) => void): Promise<Unlisten>;
}

function orNull<T>(value: T | null | undefined): T | null {
  return value === undefined ? null : value;
}

/** The client over the desktop framework's bridge. */
export function desktopClient(bridge: DeskappBridge): CommandClient {
  const call = <T>(command: string, args?: Record<string, unknown>) => invokeCommand<T>(bridge, command, args);
  const nothing = async (command: string, args?: Record<string, unknown>) => {
    await call<unknown>(command, args);
  };
  return {
    getSnapshot: () => call("get_snapshot"),
    saveSettings: (settings) => call("save_settings", { settings }),
    setLockShortcut: (shortcut) => call("set_lock_shortcut", { shortcut }),
    setNativeTexts: (texts) => nothing("set_native_texts", { texts }),
    revealRecoveryCode: (password) => call("reveal_recovery_code", { password }),
    getAwayHistory: () => call("get_away_history"),
    updatePassword: (currentPassword, newPassword) => call("update_password", { currentPassword, newPassword }),
    removePassword: (currentPassword) => call("remove_password", { currentPassword }),
    lockScreens: (previewSeconds, targetScreenIds) =>
      nothing("lock_screens", { previewSeconds: orNull(previewSeconds), targetScreenIds: orNull(targetScreenIds) }),
    verifyPasswordUnlock: (password) => nothing("verify_password_unlock", { password }),
    triggerBiometricUnlock: () => nothing("trigger_biometric_unlock"),
    emergencyUnlock: (recoveryCode) => nothing("emergency_unlock", { recoveryCode }),
    requestAccessibilityPermission: ({ instructions, manual, detail, repair, close }) =>
      nothing("request_accessibility_permission", { instructions, manual, detail, repair, close }),
    frontendShieldKeyInput: (keyCode, text) => nothing("frontend_shield_key_input", { keyCode, text }),
    frontendShieldClickInput: (screenHardwareId, localXNorm, localYNorm, screenW, screenH) =>
      nothing("frontend_shield_click_input", { screenHardwareId, localXNorm, localYNorm, screenW, screenH }),
    pushDemoAgentUpdate: (agentName, task, progressPct, logLine) =>
      call("push_demo_agent_update", { agentName, task, progressPct: orNull(progressPct), logLine: orNull(logLine) }),
    dismissCompletedSession: () => call("dismiss_completed_session"),
    invokeExtension: (method, params = {}) => call("invoke_extension", { method, params }),
    trayPanelAction: (action, page) => nothing("tray_panel_action", { action, page: orNull(page) }),
    startDragging: () => nothing("plugin:window|start_dragging"),
    onOpenPage: (callback) => listenEvent(bridge, OPEN_PAGE_EVENT, callback),
    onSnapshot: (callback) => listenEvent(bridge, SNAPSHOT_EVENT, callback),
    onEvent: (event, callback) => listenEvent(bridge, event, callback),
  };
}

/** The client of the page opened in an ordinary browser. */
export function demoClient(screens: string | null, now: () => number = Date.now): CommandClient {
  let snapshot = buildDemoSnapshot(demoExternalDisplayCount(screens), now());
  const current = async () => structuredClone(snapshot);
  const idle = async () => {};
  const noListener = async (): Promise<Unlisten> => () => {};
  return {
    getSnapshot: current,
    saveSettings: async (settings) => {
      snapshot = { ...snapshot, settings: structuredClone(settings) };
      return current();
    },
    setLockShortcut: current,
    setNativeTexts: idle,
    revealRecoveryCode: async () => DEMO_RECOVERY_CODE,
    getAwayHistory: async () => buildDemoAwayHistory(now()),
    updatePassword: current,
    removePassword: current,
    lockScreens: idle,
    verifyPasswordUnlock: idle,
    triggerBiometricUnlock: idle,
    emergencyUnlock: idle,
    requestAccessibilityPermission: idle,
    frontendShieldKeyInput: idle,
    frontendShieldClickInput: idle,
    pushDemoAgentUpdate: current,
    dismissCompletedSession: current,
    invokeExtension: async () => {
      throw new TextError({ key: "app:demo.extensionNeedsDesktop" });
    },
    trayPanelAction: idle,
    startDragging: idle,
    onOpenPage: noListener,
    onSnapshot: noListener,
    onEvent: noListener,
  };
}

function createClient(): CommandClient {
  const bridge = desktopBridge();
  if (bridge) return desktopClient(bridge);
  const screens = typeof location === "undefined" ? null : new URLSearchParams(location.search).get("screens");
  return demoClient(screens);
}

let client: CommandClient | null = null;

/** The page's command client, chosen once: the desktop bridge when present, else the demo. */
export function api(): CommandClient {
  client ??= createClient();
  return client;
}
