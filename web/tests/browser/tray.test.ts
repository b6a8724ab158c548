import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { buildDemoSnapshot } from "../../src/ipc/demo";
import type { FullAppSnapshot } from "../../src/models/records";
import { browserSession } from "./browserSession";
import { recordedCalls, type Fixture } from "./fakeBridge";

const { withPage, screenshot } = browserSession();
const VIEWPORT = { width: 340, height: 528 };

function snapshot(change: (s: FullAppSnapshot) => void = () => {}): FullAppSnapshot {
  const s = buildDemoSnapshot(1, Date.now());
  change(s);
  return s;
}

const fixture = (s: FullAppSnapshot): Fixture => ({ get_snapshot: { reply: s }, save_settings: { reply: s } });
const choices = (page: Page) => page.locator(".tray-curtain-choice").evaluateAll((all) => all.map((b) => [b.getAttribute("aria-label"), b.getAttribute("aria-pressed")]));
const actions = async (page: Page) =>
  (await recordedCalls(page)).filter((c) => c.command === "tray_panel_action" || c.command === "lock_screens");

describe("tray panel", () => {
  it.each([
    ["transparent_watch", "Clear", [["Clear", "true"], ["Mountains", "false"], ["Rain", "false"], ["Sea", "false"]]],
    ["an_extension_mode", "Mountains", [["Mountains", "true"], ["Rain", "false"], ["Sea", "false"], ["Ink", "false"]]],
    ["decoy_win_bsod", "Windows Blue Screen", [["Windows Blue Screen", "true"], ["Terminal", "false"], ["Shuffle", "false"], ["Photo", "false"]]],
  ])("with the cover %s names %s and offers the next three", async (mode, name, expected) => {
    await withPage("?view=tray", { fixture: fixture(snapshot((s) => (s.settings.defaultMode = mode))), viewport: VIEWPORT }, async (page) => {
      await page.locator("[data-view=tray]").waitFor();
      expect(await page.locator("[data-testid=tray-cover-name]").textContent()).toBe(name);
      expect(await choices(page)).toEqual(expected);
      await screenshot(page, `tray-${mode}`);
    });
  });

  it("closes the panel before it locks or previews", async () => {
    await withPage("?view=tray", { fixture: fixture(snapshot()), viewport: VIEWPORT }, async (page) => {
      await page.getByRole("button", { name: /Lock all screens/ }).click();
      await page.getByRole("button", { name: "Preview for 15 s" }).click();
      await expect.poll(() => actions(page)).toEqual([
        { command: "tray_panel_action", args: { action: "close", page: null } },
        { command: "lock_screens", args: { previewSeconds: null, targetScreenIds: null } },
        { command: "tray_panel_action", args: { action: "close", page: null } },
        { command: "lock_screens", args: { previewSeconds: 15, targetScreenIds: null } },
      ]);
    });
  });

  it("shows the lock state, the shortcut and the idle lock, and opens pages or quits", async () => {
    const locked = snapshot((s) => {
      s.lockState.isLocked = true;
      s.settings.idleLockMinutes = 1;
    });
    await withPage("?view=tray", { fixture: fixture(locked), viewport: VIEWPORT }, async (page) => {
      await page.locator("[data-view=tray]").waitFor();
      expect(await page.locator("[data-testid=tray-status]").textContent()).toBe("Locked");
      expect(await page.locator(".tray-keycap").textContent()).toBe("Ctrl+Shift+L");
      expect(await page.locator("[data-testid=tray-idle]").textContent()).toBe("After 1 minute");
      await page.getByRole("button", { name: /Lock when inactive/ }).click();
      await page.getByRole("button", { name: "Open HushCurtain" }).click();
      await page.getByRole("button", { name: "Quit HushCurtain" }).click();
      await expect.poll(() => actions(page)).toEqual([
        { command: "tray_panel_action", args: { action: "open", page: "auto-lock" } },
        { command: "tray_panel_action", args: { action: "open", page: null } },
        { command: "tray_panel_action", args: { action: "quit", page: null } },
      ]);
    });
    await withPage("?view=tray", { fixture: fixture(snapshot()), viewport: VIEWPORT }, async (page) => {
      expect(await page.locator("[data-testid=tray-idle]").textContent()).toBe("Off");
      expect(await page.locator("[data-testid=tray-status]").textContent()).toBe("Not locked");
    });
  });

  it("gives every display and the defaults a chosen quick cover", async () => {
    const twoCovers = snapshot((s) => {
      s.displays.push({ ...s.displays[0]!, displayId: 2, hardwareId: "EXT-1", name: "Studio", isPrimary: false, isBuiltin: false });
      const own = (hardwareId: string, mode: string, enabled = true) => ({
        hardwareId, screenName: hardwareId, enabledCustomAppearance: enabled, showAgentHud: true,
        mode, solidColorHex: "#101010", customImageDataUrl: null, imageFit: "cover",
      });
      s.settings.extensions["apex.differential_curtains"] = {
        showAgentHudOnDefault: true,
        screenOverrides: {
          "MOCK-BUILTIN-UUID": own("MOCK-BUILTIN-UUID", "scene_rain"),
          "EXT-1": own("EXT-1", "scene_koi"),
          "OLD-1": own("OLD-1", "scene_town", false),
        },
      };
    });
    await withPage("?view=tray", { fixture: fixture(twoCovers), viewport: VIEWPORT }, async (page) => {
      expect(await page.locator("[data-testid=tray-cover-name]").textContent()).toBe("Rain");
      await page.getByRole("button", { name: "Ink" }).click();
      await expect.poll(async () => (await recordedCalls(page)).filter((c) => c.command === "save_settings").length).toBe(1);
      const saved = (await recordedCalls(page)).find((c) => c.command === "save_settings")!.args as { settings: FullAppSnapshot["settings"] };
      const overrides = (saved.settings.extensions["apex.differential_curtains"] as { screenOverrides: Record<string, { mode: string; solidColorHex: string }> }).screenOverrides;
      expect(saved.settings.defaultMode).toBe("scene_ink");
      expect(saved.settings.defaultSolidColorHex).toBe("#101010");
      expect(Object.fromEntries(Object.entries(overrides).map(([id, o]) => [id, o.mode]))).toEqual({
        "MOCK-BUILTIN-UUID": "scene_ink",
        "EXT-1": "scene_ink",
        "OLD-1": "scene_town",
      });
    });
  });

  it("renders nothing before the snapshot", async () => {
    await withPage("?view=tray", { fixture: { get_snapshot: { reply: snapshot(), hold: true } }, viewport: VIEWPORT }, async (page) => {
      await page.waitForTimeout(100);
      expect(await page.evaluate(() => document.getElementById("root")!.innerHTML)).toBe("");
    });
  });
});
