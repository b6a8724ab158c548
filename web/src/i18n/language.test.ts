import { describe, expect, it } from "vitest";
import { languageDisplayName, resolveLanguage } from "./language";

const AVAILABLE = ["en", "zh-Hans"];

describe("resolveLanguage", () => {
  it.each([
    // setting, preferred languages, expected
    ["fr", ["fr-FR", "zh-TW"], "zh-Hans"],
    ["fr", ["fr-FR"], "en"],
    ["system", ["zh-CN"], "zh-Hans"],
    ["system", ["zh-Hant-HK"], "zh-Hans"],
    ["system", ["de-DE", "en-GB"], "en"],
    ["system", [], "en"],
    ["zh-Hans", ["en-US"], "zh-Hans"],
    ["en", ["zh-CN"], "en"],
    ["system", ["not a tag!", "zh"], "zh-Hans"],
    ["ZH-HANS", ["fr-FR"], "en"],
  ] as const)("%s with %j gives %s", (setting, preferred, expected) => {
    expect(resolveLanguage(setting, preferred, AVAILABLE)).toBe(expected);
  });

  it("prefers the candidate whose script matches", () => {
    expect(resolveLanguage("system", ["zh-TW"], ["zh-Hans", "zh-Hant"])).toBe("zh-Hant");
    expect(resolveLanguage("system", ["zh-CN"], ["zh-Hant", "zh-Hans"])).toBe("zh-Hans");
  });
});

describe("languageDisplayName", () => {
  it("names each language in itself, falling back to the tag", () => {
    expect(languageDisplayName("en")).toBe("English");
    expect(languageDisplayName("zh-Hans")).toMatch(/中文/);
    expect(languageDisplayName("not a tag!")).toBe("not a tag!");
  });
});
