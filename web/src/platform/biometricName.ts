import { keyPlatform } from "../format/platform";

/**
 * The biometric unlock's name for a web view's user agent. The backend's
 * biometric unlock is Touch ID wherever it runs except on Windows.
 */
export function biometricNameForUserAgent(userAgent: string): string {
  return keyPlatform(userAgent) === "windows" ? "Windows Hello" : "Touch ID";
}
