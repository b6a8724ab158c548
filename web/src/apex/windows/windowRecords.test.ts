import { describe, expect, it } from "vitest";
import type { ApexServicesSnapshot } from "../servicesRecords";
import { themeFromSelect, themeSelectValue } from "./themes";
import { addableApps, windowSubtitle } from "./windowRecords";

const data = (runningApps: unknown[], ruleBundles: string[]) =>
  ({ runningApps, autoAppRules: ruleBundles.map((bundleId) => ({ bundleId })) }) as unknown as ApexServicesSnapshot;

describe("Windows page records", () => {
  it("offers each app with a bundle id once, under its last name, unless a rule has it", () => {
    const apps = [
      { pid: 1, bundleId: "a", name: "Alpha" },
      { pid: 2, bundleId: "", name: "No id" },
      { pid: 3, bundleId: "b", name: "Beta" },
      { pid: 4, bundleId: "a", name: "Alpha 2" },
    ];
    expect(addableApps(data(apps, []))).toEqual([
      { bundleId: "a", name: "Alpha 2" },
      { bundleId: "b", name: "Beta" },
    ]);
    expect(addableApps(data(apps, ["a"]))).toEqual([{ bundleId: "b", name: "Beta" }]);
  });

  it.each([
    ["Inbox", 800, 600, "Inbox"],
    ["", 800, 600, "800×600"],
    ["", 1199.5, 700.4, "1200×700"],
  ])("a window titled %j of %d by %d reads %j", (title, width, height, expected) => {
    expect(windowSubtitle({ windowId: 1, ownerName: "x", title, width, height })).toBe(expected);
  });

  it.each([
    [null, "shared", null],
    ["", "shared", null],
    ["stealth_black", "stealth_black", "stealth_black"],
  ])("theme %j shows as %j and reads back as %j", (theme, value, back) => {
    expect(themeSelectValue(theme)).toBe(value);
    expect(themeFromSelect(value)).toBe(back);
  });
});
