// The records the backend sends to the views, in their JSON form.

/** A message key with named parameters; the views translate it. */
export interface Text {
  key: string;
  params?: Record<string, TextParam>;
}
export type TextParam = number | string | Text;

/** A `Text`, or plain words that are already final. */
export type TextOrWords = Text | string;

export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

export interface UnlockConfig {
  pinEnabled: boolean;
  hasPinSet: boolean;
  stealthBlindPin: boolean;
  biometricsEnabled: boolean;
  allowEmergencyRecovery: boolean;
}

export interface PowerConfig {
  preventIdleSleep: boolean;
  clamshellKeepAwake: boolean;
  clamshellMinBatteryPct: number;
}

export interface CurtainSettings {
  globalShortcut: string;
  defaultMode: string;
  defaultSolidColorHex: string;
  defaultTransparentTintPct: number;
  defaultCustomImageDataUrl: string | null;
  defaultImageFit: string;
  language: string;
  strictAgentWhitelist: boolean;
  agentWhitelist: string[];
  unlock: UnlockConfig;
  power: PowerConfig;
  idleLockMinutes: number | null;
  extensions: Record<string, unknown>;
}

export interface PhysicalDisplay {
  displayId: number;
  hardwareId: string;
  name: string;
  x: number;
  y: number;
  width: number;
  height: number;
  scaleFactor: number;
  isBuiltin: boolean;
  isPrimary: boolean;
}

export interface ResolvedCurtainContent {
  screenHardwareId: string;
  screenName: string;
  mode: string;
  solidColorHex: string;
  customImageDataUrl: string | null;
  imageFit: string;
  metadata: unknown;
  resolvedBy: string;
}

export interface SlotPluginMeta {
  id: string;
  slot: "unlock_strategy" | "curtain_content" | "sleep_guard" | string;
  name: Text;
  source: string;
  active: boolean;
}

export interface SystemCapabilities {
  os: string;
  appId: string;
  accessibilityGranted: boolean;
  biometricsAvailable: boolean;
  ghostPassReady: boolean;
  idleLockAvailable: boolean;
  batteryPercent: number;
  onAcPower: boolean;
  bridgePort: number;
  bridgeConfigPath: string;
  extensionCapabilities: Record<string, unknown>;
}

export interface PointerPosition {
  x: number;
  y: number;
  screenHardwareId: string;
  localXNorm: number;
  localYNorm: number;
}

export interface TamperEvent {
  timestampMs: number;
  kind: string;
  detail: TextOrWords;
}

export interface AwaySessionSummary {
  startedAtMs: number;
  endedAtMs: number | null;
  physicalKeyPressesBlocked: number;
  physicalMouseClicksBlocked: number;
  physicalMouseMovesBlocked: number;
  failedUnlockAttempts: number;
  displayUnplugEvents: number;
  agentSyntheticEventsPassed: number;
  events: TamperEvent[];
}

export interface AgentLogEntry {
  timestampMs: number;
  text: string;
}

export interface AgentLiveStatus {
  agentName: string;
  currentTask: string;
  progressPct: number | null;
  status: string;
  recentLogs: AgentLogEntry[];
  updatedAtMs: number;
}

export interface RuntimeLockState {
  isLocked: boolean;
  lockError: Text | null;
  lockedScreenIds: string[];
  lockedAtMs: number | null;
  previewAutoUnlockAtMs: number | null;
  ghostPassActive: boolean;
  missingBoundScreens: string[];
  pinBufferLen: number;
  pinModalVisible: boolean;
  lastAuthError: Text | null;
  authRetryAtMs: number | null;
  pointer: PointerPosition | null;
  activeSession: AwaySessionSummary | null;
  lastCompletedSession: AwaySessionSummary | null;
  extensionState: Record<string, unknown>;
}

export interface FullAppSnapshot {
  settings: CurtainSettings;
  displays: PhysicalDisplay[];
  resolvedScreenCurtains: Record<string, ResolvedCurtainContent>;
  registeredPlugins: SlotPluginMeta[];
  capabilities: SystemCapabilities;
  lockState: RuntimeLockState;
  agentStatus: AgentLiveStatus;
  passwordSet: boolean;
  shortcutError: Text | null;
}

/** The six translated strings the main window hands to the backend. */
export interface NativeTexts {
  trayLock: string;
  trayPreview: string;
  trayOpen: string;
  trayQuit: string;
  unlockScreenPrompt: string;
  unlockWindowPrompt: string;
}

/** The five translated texts of the accessibility guide panel. */
export interface AccessibilityGuideTexts {
  instructions: string;
  manual: string;
  detail: string;
  repair: string;
  close: string;
}
