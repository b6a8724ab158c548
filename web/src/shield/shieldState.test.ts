import { describe, expect, it } from "vitest";
import { isVerificationScreen } from "../apex/shield/verificationScreen";
import { buildDemoSnapshot } from "../ipc/demo";
import type { FullAppSnapshot } from "../models/records";
import { bridgeMissing } from "../routing/bridgeRequired";
import { secondsLeft } from "./secondsLeft";
import { chooseBottomPanel, keyLegend, resolvedCover } from "./shieldState";
import { keyText } from "./useInputForwarding";

function snapshot(change: (s: FullAppSnapshot) => void = () => {}): FullAppSnapshot {
  const s = buildDemoSnapshot(1, 0);
  s.lockState.isLocked = true;
  change(s);
  return s;
}

const wrong = { key: "backend:password.wrong" };

describe("bottom panel", () => {
  it.each([
    ["no password, any screen", snapshot(), "shader_aurora", false, "anyKey"],
    ["no password, display missing", snapshot((s) => (s.lockState.missingBoundScreens = ["A"])), "shader_aurora", true, "reconnect"],
    ["missing display", snapshot((s) => ((s.passwordSet = true), (s.lockState.missingBoundScreens = ["A"]))), "x", false, "reconnect"],
    ["typing on the verification screen", snapshot((s) => ((s.passwordSet = true), (s.lockState.pinBufferLen = 2))), "x", true, "prompt"],
    ["modal on the verification screen", snapshot((s) => ((s.passwordSet = true), (s.lockState.pinModalVisible = true))), "x", true, "prompt"],
    ["error on the verification screen", snapshot((s) => ((s.passwordSet = true), (s.lockState.lastAuthError = wrong))), "x", true, "prompt"],
    ["error on another screen, silk", snapshot((s) => ((s.passwordSet = true), (s.lockState.lastAuthError = wrong))), "shader_silk", false, "inUse"],
    ["idle, dots", snapshot((s) => (s.passwordSet = true)), "frosted_mask", true, "inUse"],
    ["idle, aurora", snapshot((s) => (s.passwordSet = true)), "shader_aurora", true, null],
  ] as const)("%s", (_, s, mode, verification, expected) => {
    expect(chooseBottomPanel(s, mode, verification)).toBe(expected);
  });
});

describe("lock screen inputs", () => {
  it("falls back to the default cover for a display the snapshot does not resolve", () => {
    const s = snapshot((x) => ((x.settings.defaultMode = "solid_color"), (x.settings.defaultSolidColorHex = "#123456")));
    expect(resolvedCover(s, "MOCK-EXTERNAL-1").mode).toBe("shader_aurora");
    expect(resolvedCover(s, "GONE")).toMatchObject({ screenHardwareId: "GONE", mode: "solid_color", solidColorHex: "#123456", resolvedBy: "core" });
  });

  it.each([
    [null, 0, 0],
    [4200, 0, 5],
    [4200, 3700, 1],
    [4200, 4200, 0],
    [4200, 9000, 0],
  ])("deadline %s at %d leaves %d seconds", (deadline, now, left) => {
    expect(secondsLeft(deadline, now)).toBe(left);
  });

  it.each([
    ["a", "a"],
    ["Enter", ""],
    ["😀", "😀"],
    ["𠀀", "𠀀"],
    ["e\u0301", ""],
    ["", ""],
  ])("key %j forwards text %j", (key, text) => {
    expect(keyText(key)).toBe(text);
  });

  // The backend reports "macos" on every desktop it stands in for, so the keys follow the web view's system.
  it.each([
    ["macos", "mac", { enter: "Return", biometricKey: "⌘T", biometricName: "Touch ID" }],
    ["macos", "other", { enter: "Enter", biometricKey: "Ctrl+T", biometricName: "Touch ID" }],
    ["windows", "windows", { enter: "Enter", biometricKey: "Ctrl+T", biometricName: "Windows Hello" }],
  ] as const)("words the legend for %s on a %s keyboard", (os, platform, words) => {
    expect(keyLegend(os, platform)).toEqual(words);
  });

  it("makes only the bound display a verification screen", () => {
    const bound = snapshot((s) => (s.settings.extensions["apex.display_gate"] = { boundVerificationScreenId: "MOCK-EXTERNAL-1" }));
    expect(isVerificationScreen(bound, "MOCK-EXTERNAL-1")).toBe(true);
    expect(isVerificationScreen(bound, "MOCK-BUILTIN-UUID")).toBe(false);
    const unbound = snapshot((s) => (s.settings.extensions["apex.display_gate"] = { boundVerificationScreenId: null }));
    expect(isVerificationScreen(unbound, "MOCK-BUILTIN-UUID")).toBe(true);
    expect(isVerificationScreen(snapshot(), "MOCK-BUILTIN-UUID")).toBe(true);
  });

  it.each([
    ["shield", "deskapp:", false, true],
    ["tray", "deskapp:", false, true],
    ["app-shield", "deskapp:", false, true],
    ["main", "deskapp:", false, false],
    ["shield", "deskapp:", true, false],
    ["shield", "http:", false, false],
  ] as const)("%s on %s with bridge %s: error %s", (view, protocol, hasBridge, expected) => {
    expect(bridgeMissing(view, protocol, hasBridge)).toBe(expected);
  });
});
