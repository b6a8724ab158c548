import { describe, expect, it } from "vitest";
import { i18n } from "./setup";
import { normalizeError, TextError, translateText } from "./text";

const en = i18n.cloneInstance({ lng: "en" });
const zh = i18n.cloneInstance({ lng: "zh-Hans" });

describe("translateText", () => {
  it("returns plain words unchanged and translates a key with its parameters", () => {
    expect(translateText(en, "Safari — {{x}}")).toBe("Safari — {{x}}");
    expect(translateText(en, { key: "backend:lock.noDisplay" })).toBe("Could not lock: no display was found");
    expect(translateText(en, { key: "apexBackend:window.untitled", params: { id: 42, width: 800, height: 600 } })).toBe(
      "Window #42 (800×600)",
    );
  });

  it("translates a parameter that is itself a Text", () => {
    const text = { key: "backend:history.unlocked", params: { method: { key: "backend:method.recoveryCode" } } };
    expect(translateText(en, text)).toBe("Unlocked (Recovery code)");
    expect(translateText(zh, text)).toBe("已解锁（恢复码）");
    const deeper = {
      key: "backend:history.unlocked",
      params: { method: { key: "backend:method.biometrics", params: { name: "Touch ID" } } },
    };
    expect(translateText(en, deeper)).toBe("Unlocked (Touch ID)");
  });

  it.each([
    [1, "Too many failed attempts. Try again in 1 second"],
    [30, "Too many failed attempts. Try again in 30 seconds"],
  ])("picks the plural form by count %i", (count, expected) => {
    expect(translateText(en, { key: "backend:password.wait", params: { count } })).toBe(expected);
    expect(translateText(zh, { key: "backend:password.wait", params: { count } })).toBe(
      `失败次数过多。请在 ${count} 秒后重试`,
    );
  });

  it("shows outside values literally, never interpolating them again", () => {
    const reason = "{{reason}} $t(backend:password.wrong) <b>bold</b>";
    expect(translateText(en, { key: "backend:clamshell.failed", params: { reason } })).toBe(
      `Could not keep running with the lid closed: ${reason}`,
    );
    const nested = { key: "backend:history.unlocked", params: { method: { key: "backend:method.biometrics", params: { name: "{{method}}" } } } };
    expect(translateText(en, nested)).toBe("Unlocked ({{method}})");
  });

  it("never lets a parameter name act as a translator option", () => {
    const text = { key: "backend:history.displayRemoved", params: { name: "LG", lng: "zh-Hans", defaultValue: "x" } };
    expect(translateText(en, text)).toBe("Display disconnected: LG");
  });

  it("falls back to English for a key the current language lacks and shows unknown keys as written", () => {
    zh.addResource("en", "backend", "test.onlyEnglish", "Only in English");
    expect(translateText(zh, { key: "backend:test.onlyEnglish" })).toBe("Only in English");
    expect(translateText(en, { key: "backend:lock.noSuchKey" })).toBe("backend:lock.noSuchKey");
  });
});

describe("normalizeError", () => {
  it.each([
    ["a TextError", new TextError({ key: "app:demo.extensionNeedsDesktop" }), { key: "app:demo.extensionNeedsDesktop" }],
    ["a Text object", { key: "backend:password.wait", params: { count: 3 } }, { key: "backend:password.wait", params: { count: 3 } }],
    ["an Error", new Error("boom"), "boom"],
    ["plain words", "password_required", "password_required"],
    ["an object without a string key", { key: 3 }, "[object Object]"],
    ["a number", 7, "7"],
    ["undefined", undefined, "undefined"],
  ])("normalises %s", (_name, input, expected) => {
    expect(normalizeError(input)).toEqual(expected);
  });

  it("keeps the key as the TextError message", () => {
    expect(new TextError({ key: "backend:lock.noDisplay" }).message).toBe("backend:lock.noDisplay");
  });
});
