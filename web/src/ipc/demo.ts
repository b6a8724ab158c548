// Built-in data for the page opened outside the desktop runtime, so every
// view can be looked at in an ordinary browser.
import type {
  AwaySessionSummary,
  CurtainSettings,
  FullAppSnapshot,
  PhysicalDisplay,
  ResolvedCurtainContent,
} from "../models/records";

export const MAX_DEMO_EXTERNAL_DISPLAYS = 5;
export const DEMO_RECOVERY_CODE = "DEMO-DEMO-DEMO-DEMO";

const BUILTIN_WIDTH = 1512;
const EXTERNAL_WIDTH = 2560;
const MINUTE_MS = 60_000;
const HOUR_MS = 60 * MINUTE_MS;

/** Number of external displays asked for by the `screens` query value (total displays, default 1). */
export function demoExternalDisplayCount(screens: string | null): number {
  if (screens === null || screens.trim() === "") return 0;
  const total = Number(screens);
  if (!Number.isFinite(total)) return 0;
  return Math.min(MAX_DEMO_EXTERNAL_DISPLAYS, Math.max(0, Math.floor(total) - 1));
}

function demoSettings(): CurtainSettings {
  return {
    globalShortcut: "CommandOrControl+Shift+L",
    defaultMode: "shader_aurora",
    defaultSolidColorHex: "#090d16",
    defaultTransparentTintPct: 0,
    defaultCustomImageDataUrl: null,
    defaultImageFit: "cover",
    language: "system",
    strictAgentWhitelist: true,
    agentWhitelist: ["antigravity", "claude", "cursor", "codex", "cliclick", "python3", "node", "bun"],
    unlock: {
      pinEnabled: true,
      hasPinSet: true,
      stealthBlindPin: true,
      biometricsEnabled: true,
      allowEmergencyRecovery: true,
    },
    power: { preventIdleSleep: true, clamshellKeepAwake: false, clamshellMinBatteryPct: 15 },
    idleLockMinutes: null,
    extensions: {},
  };
}

function externalDisplay(n: number): PhysicalDisplay {
  return {
    displayId: n + 1,
    hardwareId: `MOCK-EXTERNAL-${n}`,
    name: `External Display ${n}`,
    x: BUILTIN_WIDTH + (n - 1) * EXTERNAL_WIDTH,
    y: n % 2 === 1 ? -458 : 0,
    width: EXTERNAL_WIDTH,
    height: 1440,
    scaleFactor: 1,
    isBuiltin: false,
    isPrimary: false,
  };
}

/** The demo snapshot: one built-in display plus `externalCount` external ones (at most five). */
export function buildDemoSnapshot(externalCount: number, nowMs: number): FullAppSnapshot {
  const builtin: PhysicalDisplay = {
    displayId: 1,
    hardwareId: "MOCK-BUILTIN-UUID",
    name: "Built-in Retina Display",
    x: 0,
    y: 0,
    width: BUILTIN_WIDTH,
    height: 982,
    scaleFactor: 2,
    isBuiltin: true,
    isPrimary: true,
  };
  const count = Math.min(MAX_DEMO_EXTERNAL_DISPLAYS, Math.max(0, Math.floor(externalCount)));
  const displays = [builtin, ...Array.from({ length: count }, (_, i) => externalDisplay(i + 1))];

  const builtinCover: ResolvedCurtainContent = {
    screenHardwareId: builtin.hardwareId,
    screenName: builtin.name,
    mode: "shader_aurora",
    solidColorHex: "#090d16",
    customImageDataUrl: null,
    imageFit: "cover",
    metadata: { transparentTintPct: 0 },
    resolvedBy: "core",
  };
  const resolvedScreenCurtains: Record<string, ResolvedCurtainContent> = {};
  for (const display of displays) {
    resolvedScreenCurtains[display.hardwareId] = {
      ...structuredClone(builtinCover),
      screenHardwareId: display.hardwareId,
      screenName: display.name,
    };
  }

  return {
    settings: demoSettings(),
    displays,
    resolvedScreenCurtains,
    registeredPlugins: [],
    capabilities: {
      os: "macos",
      appId: "app.hushcurtain.apex",
      accessibilityGranted: true,
      biometricsAvailable: true,
      ghostPassReady: true,
      idleLockAvailable: true,
      batteryPercent: 92,
      onAcPower: true,
      bridgePort: 47833,
      bridgeConfigPath: "~/.hushcurtain/bridge.json",
      extensionCapabilities: {},
    },
    lockState: {
      isLocked: false,
      lockError: null,
      lockedScreenIds: [],
      lockedAtMs: null,
      previewAutoUnlockAtMs: null,
      ghostPassActive: false,
      missingBoundScreens: [],
      pinBufferLen: 0,
      pinModalVisible: false,
      lastAuthError: null,
      authRetryAtMs: null,
      pointer: null,
      activeSession: null,
      lastCompletedSession: null,
      extensionState: {},
    },
    agentStatus: {
      agentName: "Claude Code",
      currentTask: "Refactoring the payment module",
      progressPct: 68,
      status: "running",
      recentLogs: [{ timestampMs: nowMs, text: "Ran the test suite: 214 passed" }],
      updatedAtMs: nowMs,
    },
    passwordSet: false,
    shortcutError: null,
  };
}

function demoSession(
  nowMs: number,
  hoursAgo: number,
  minutesLong: number,
  counts: Partial<AwaySessionSummary>,
): AwaySessionSummary {
  const startedAtMs = nowMs - hoursAgo * HOUR_MS;
  return {
    startedAtMs,
    endedAtMs: startedAtMs + minutesLong * MINUTE_MS,
    physicalKeyPressesBlocked: 0,
    physicalMouseClicksBlocked: 0,
    physicalMouseMovesBlocked: 0,
    failedUnlockAttempts: 0,
    displayUnplugEvents: 0,
    agentSyntheticEventsPassed: 0,
    ...counts,
    events: [{ timestampMs: startedAtMs, kind: "lock", detail: "Locked" }],
  };
}

/** Three past away sessions, newest first. */
export function buildDemoAwayHistory(nowMs: number): AwaySessionSummary[] {
  return [
    demoSession(nowMs, 2, 42, { agentSyntheticEventsPassed: 128 }),
    demoSession(nowMs, 5, 9, { failedUnlockAttempts: 2, physicalKeyPressesBlocked: 14 }),
    demoSession(nowMs, 27, 65, { physicalMouseClicksBlocked: 3 }),
  ];
}
