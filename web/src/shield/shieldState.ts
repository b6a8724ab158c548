// What the lock screen of one display shows, derived from the snapshot alone.
import type { FullAppSnapshot, ResolvedCurtainContent } from "../models/records";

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

/** The platform's words for the prompt's key legend. */
export function keyLegend(os: string): { enter: string; biometricKey: string; biometricName: string } {
  return os === "windows"
    ? { enter: "Enter", biometricKey: "Ctrl+T", biometricName: "Windows Hello" }
    : { enter: "Return", biometricKey: "⌘T", biometricName: "Touch ID" };
}
