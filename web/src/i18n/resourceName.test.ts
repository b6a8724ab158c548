import { describe, expect, it } from "vitest";
import { resourceName } from "./setup";

describe("resourceName", () => {
  it.each([
    ["./locales/en/app.json", "en", "app"],
    ["./locales/zh-Hans/backend.json", "zh-Hans", "backend"],
    ["./locales/en/app/general.json", "en", "app"],
    ["../apex/locales/zh-Hans/apex/windows.json", "zh-Hans", "apex"],
  ])("%s is %s/%s", (path, language, namespace) => {
    expect(resourceName(path)).toEqual({ language, namespace });
  });
});
