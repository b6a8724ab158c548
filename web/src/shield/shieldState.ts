// What the lock screen of one display shows, derived from the snapshot alone.
import type { KeyPlatform } from "../format/platform";
import type { FullAppSnapshot, ResolvedCurtainContent } from "../models/records";
import { biometricKeys, returnKeyName } from "../platform/keyHints";

export type BottomPanel = "anyKey" | "reconnect" | "prompt" | "inUse" | null;

const IN_USE_MODES = new Set(["shader_silk", "frosted_mask"]);

/** The display's resolved cover, or one built from the default settings. */
export function resolvedCover(snapshot: FullAppSnapshot, hardwareId: string): ResolvedCurtainContent {
  const resolved = snapshot.resolvedScreenCurtains[hardwareId];
  if (resolved) return resolved;
  const { settings } = snapshot;
  return {
    screenHardwareId: hardwareId,
    screenName: "",
    mode: settings.defaultMode,
    solidColorHex: settings.defaultSolidColorHex,
    customImageDataUrl: settings.defaultCustomImageDataUrl,
    imageFit: settings.defaultImageFit,
    metadata: null,
    resolvedBy: "core",
  };
}

export function chooseBottomPanel(snapshot: FullAppSnapshot, mode: string, verificationScreen: boolean): BottomPanel {
  const lock = snapshot.lockState;
  // A missing display holds every key, with or without a password.
  if (lock.missingBoundScreens.length > 0) return "reconnect";
  if (!snapshot.passwordSet) return "anyKey";
  const promptWanted = lock.pinModalVisible || lock.pinBufferLen > 0 || lock.lastAuthError !== null;
  if (verificationScreen && promptWanted) return "prompt";
  return IN_USE_MODES.has(mode) ? "inUse" : null;
}

/**
 * The prompt's key legend: the keys as the web view's keyboard names them,
 * the biometric unlock by the backend's system.
 */
export function keyLegend(os: string, platform: KeyPlatform): { enter: string; biometricKey: string; biometricName: string } {
  return {
    enter: returnKeyName(platform),
    biometricKey: biometricKeys(platform).label,
    biometricName: os === "windows" ? "Windows Hello" : "Touch ID",
  };
}
