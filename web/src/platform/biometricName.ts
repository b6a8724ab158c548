import { keyPlatform, type KeyPlatform } from "../format/platform";
import { formatShortcut } from "../format/shortcut";

/**
 * The biometric unlock's name for a web view's user agent. The backend's
 * biometric unlock is Touch ID wherever it runs except on Windows.
 */
export function biometricNameForUserAgent(userAgent: string): string {
  return keyPlatform(userAgent) === "windows" ? "Windows Hello" : "Touch ID";
}

/** Command or Control with T starts the biometric unlock; a hint names the one a platform's users press. */
export function biometricKeys(platform: KeyPlatform): { label: string; aria: string } {
  return { label: formatShortcut("CommandOrControl+KeyT", platform), aria: platform === "mac" ? "Meta+T" : "Control+T" };
}
