import { describe, expect, it } from "vitest";
import { keyPlatform } from "./platform";
import { formatShortcut, shortcutFromKeyEvent, shortcutKeys } from "./shortcut";

const press = (code: string, held: Partial<Record<"metaKey" | "ctrlKey" | "altKey" | "shiftKey", boolean>> = {}) => ({
  code,
  metaKey: false,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  ...held,
});

describe("shortcut display", () => {
  it.each([
    ["CommandOrControl+Shift+L", "mac", ["⌘", "⇧", "L"], "⌘⇧L"],
    ["CommandOrControl+Shift+L", "other", ["Ctrl", "Shift", "L"], "Ctrl+Shift+L"],
    ["Control+Alt+Digit5", "mac", ["⌃", "⌥", "5"], "⌃⌥5"],
    ["Super+KeyK", "windows", ["Win", "K"], "Win+K"],
    ["Super+KeyK", "other", ["Super", "K"], "Super+K"],
    ["F5", "other", ["F5"], "F5"],
    ["Alt+Space", "other", ["Alt", "Space"], "Alt+Space"],
    ["", "mac", [], ""],
  ] as const)("%s on %s", (accelerator, platform, keys, label) => {
    expect(shortcutKeys(accelerator, platform)).toEqual(keys);
    expect(formatShortcut(accelerator, platform)).toBe(label);
  });

  it("knows the platform from the user agent", () => {
    expect(keyPlatform("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15")).toBe("mac");
    expect(keyPlatform("Mozilla/5.0 (Windows NT 10.0; Win64; x64)")).toBe("windows");
    expect(keyPlatform("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15")).toBe("other");
  });
});

describe("shortcutFromKeyEvent", () => {
  it.each([
    ["mac", press("KeyL", { metaKey: true, shiftKey: true }), "CommandOrControl+Shift+KeyL"],
    ["mac", press("KeyL", { ctrlKey: true, shiftKey: true }), "Control+Shift+KeyL"],
    ["mac", press("KeyL", { metaKey: true, ctrlKey: true }), "CommandOrControl+Control+KeyL"],
    ["other", press("KeyL", { ctrlKey: true, shiftKey: true }), "CommandOrControl+Shift+KeyL"],
    ["other", press("KeyL", { metaKey: true }), "Super+KeyL"],
    ["other", press("Digit3", { altKey: true }), "Alt+Digit3"],
    ["mac", press("KeyL", { shiftKey: true }), null],
    ["mac", press("KeyL"), null],
    ["mac", press("ShiftLeft", { shiftKey: true }), null],
    ["other", press("ControlLeft", { ctrlKey: true }), null],
    ["mac", press("MetaRight", { metaKey: true }), null],
    ["mac", press("", { metaKey: true }), null],
    ["mac", press("F5"), "F5"],
    ["other", press("F12", { shiftKey: true }), "Shift+F12"],
  ] as const)("%s: %j gives %s", (platform, event, expected) => {
    expect(shortcutFromKeyEvent(event, platform)).toBe(expected);
  });
});
