// Accelerator strings ("CommandOrControl+Shift+L") as the global-shortcut
// service stores them, shown as key caps and captured from key presses.
import type { KeyPlatform } from "./platform";

const MAC_KEYS: Record<string, string> = {
  CommandOrControl: "⌘",
  Command: "⌘",
  Control: "⌃",
  Alt: "⌥",
  Shift: "⇧",
};

const PC_KEYS: Record<string, string> = {
  CommandOrControl: "Ctrl",
  Control: "Ctrl",
};

function displayKey(part: string, platform: KeyPlatform): string {
  const named = platform === "mac" ? MAC_KEYS[part] : PC_KEYS[part];
  if (named) return named;
  // The Windows key is "Win" on Windows only; other systems call it Super.
  if (part === "Super" && platform === "windows") return "Win";
  return part.replace(/^(Key|Digit)(?=.)/, "");
}

/** The display keys of an accelerator, one per part. */
export function shortcutKeys(accelerator: string, platform: KeyPlatform): string[] {
  if (accelerator === "") return [];
  return accelerator.split("+").map((part) => displayKey(part, platform));
}

/** An accelerator as one label: symbols run together on a Mac, joined by "+" elsewhere. */
export function formatShortcut(accelerator: string, platform: KeyPlatform): string {
  return shortcutKeys(accelerator, platform).join(platform === "mac" ? "" : "+");
}

export interface ShortcutKeyPress {
  code: string;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const MODIFIER_CODE = /^(Meta|Control|Alt|Shift)/;
const FUNCTION_KEY = /^F\d+$/;

/** The accelerator a key press stands for, or null when it makes no usable shortcut. */
export function shortcutFromKeyEvent(event: ShortcutKeyPress, platform: KeyPlatform): string | null {
  if (!event.code || MODIFIER_CODE.test(event.code)) return null;
  const mac = platform === "mac";
  const parts: string[] = [];
  if (mac ? event.metaKey : event.ctrlKey) parts.push("CommandOrControl");
  if (mac && event.ctrlKey) parts.push("Control");
  if (!mac && event.metaKey) parts.push("Super");
  if (event.altKey) parts.push("Alt");
  if (parts.length === 0 && !FUNCTION_KEY.test(event.code)) return null;
  if (event.shiftKey) parts.push("Shift");
  return [...parts, event.code].join("+");
}
