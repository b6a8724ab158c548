// The keys that hints name, as the keyboard of the system the web view runs on
// labels them. The shield forwards Command or Control with T, and the input
// tap reads Command (Super on X11) or Control, so Control+T works wherever a
// lock screen shows; a Mac's users press Command, so a Mac names that.
import type { KeyPlatform } from "../format/platform";
import { formatShortcut } from "../format/shortcut";

/** Command or Control with T starts the biometric unlock; a hint names the one a platform's users press. */
export function biometricKeys(platform: KeyPlatform): { label: string; aria: string } {
  return { label: formatShortcut("CommandOrControl+KeyT", platform), aria: platform === "mac" ? "Meta+T" : "Control+T" };
}

/** The key that submits a password: Return on a Mac keyboard, Enter on a PC one. */
export function returnKeyName(platform: KeyPlatform): string {
  return platform === "mac" ? "Return" : "Enter";
}
