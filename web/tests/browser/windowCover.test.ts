import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { WindowOverlayInfo } from "../../src/windowCover/overlayInfo";
import { browserSession } from "./browserSession";
import { emit, listenerCount, recordedCalls, setFixtureEntry, type Fixture } from "./fakeBridge";
import { locked } from "./fixtures/lockedSnapshots";
import { setUserAgent } from "./harness";
import { screenPixels } from "./sceneHarness";
import { LINUX_USER_AGENT, MAC_USER_AGENT } from "./session";

const { withPage, screenshot } = browserSession();
const VIEWPORT = { width: 720, height: 420 };
const URL = "?view=app-shield&targetKey=quick-win-7&winId=7";

function info(change: Partial<WindowOverlayInfo> = {}): WindowOverlayInfo {
  return {
    targetKey: "quick-win-7",
    windowId: 7,
    titleLabel: "Notes",
    subtitleLabel: "Shopping list",
    effectiveTheme: "frosted_obsidian",
    hasCustomPassword: false,
    allowAgentClickThrough: false,
    lastError: null,
    ...change,
  };
}

/** The fake bridge answers every extension call with `reply`. */
const fixture = (reply: WindowOverlayInfo, more: Fixture = {}): Fixture => ({
  get_snapshot: { reply: locked() },
  invoke_extension: { reply },
  ...more,
});

const extensionCalls = async (page: Page) =>
  (await recordedCalls(page)).filter((c) => c.command === "invoke_extension").map((c) => c.args);
const unlockCalls = async (page: Page) =>
  (await extensionCalls(page)).filter((a) => (a as { method: string }).method !== "apex.get_window_overlay_info");

describe("window cover", () => {
  it("shows a target's name and the password form over the dots", async () => {
    await withPage(URL, { fixture: fixture(info()), viewport: VIEWPORT }, async (page) => {
      await expect.poll(() => page.locator("[data-testid=title]").textContent()).toBe("Notes");
      expect(await page.locator("[data-testid=subtitle]").textContent()).toBe("Shopping list");
      const field = page.getByLabel("Password");
      await expect.poll(() => field.evaluate((e) => e === document.activeElement)).toBe(true);
      expect(await field.getAttribute("placeholder")).toBe("Password");
      expect(await page.getByRole("button", { name: "Touch ID" }).count()).toBe(1);
      expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe("rgba(0, 0, 0, 0)");
      await screenshot(page, "window-cover-dots");
    });
  });

  it("with click-through shows the notice and no form", async () => {
    await withPage(URL, { fixture: fixture(info({ allowAgentClickThrough: true, effectiveTheme: "stealth_black" })), viewport: VIEWPORT }, async (page) => {
      await expect.poll(() => page.locator("[data-testid=subtitle]").textContent()).toBe("Unlock it in HushCurtain, under Windows");
      expect(await page.locator("[data-testid=unlock-form]").count()).toBe(0);
      await screenshot(page, "window-cover-click-through");
    });
  });

  it("for a target with its own password asks for the app password and offers no Touch ID", async () => {
    await withPage(URL, { fixture: fixture(info({ hasCustomPassword: true, effectiveTheme: "transparent_watch" })), viewport: VIEWPORT }, async (page) => {
      const field = page.getByLabel("Password");
      await expect.poll(() => field.getAttribute("placeholder")).toBe("App password");
      expect(await page.getByRole("button", { name: "Touch ID" }).count()).toBe(0);
      await page.keyboard.press("Control+t");
      await page.keyboard.press("Meta+t");
      expect(await unlockCalls(page)).toEqual([]);
      expect(await page.locator("[data-view=app-shield]").evaluate((e) => getComputedStyle(e).borderTopColor)).toBe("rgb(94, 117, 168)");
      await screenshot(page, "window-cover-clear");
    });
  });

  it("starts Touch ID with Control+T while it is offered", async () => {
    await withPage(URL, { fixture: fixture(info()), viewport: VIEWPORT }, async (page) => {
      await page.getByRole("button", { name: "Touch ID" }).waitFor();
      await page.keyboard.press("Control+t");
      await expect.poll(() => unlockCalls(page)).toEqual([{ method: "apex.unlock_window_biometrics", params: { targetKey: "quick-win-7" } }]);
    });
  });

  it("sends the exact unlock call, clears the field, and ignores a second submit while the first is pending", async () => {
    await withPage(URL, { fixture: fixture(info()), viewport: VIEWPORT }, async (page) => {
      const field = page.getByLabel("Password");
      await expect.poll(() => page.locator("[data-testid=title]").textContent()).toBe("Notes");
      // From here on the bridge holds extension calls until released.
      await page.evaluate(() => {
        const bridge = window.__DESKAPP__!;
        const invoke = bridge.invoke.bind(bridge);
        const w = window as unknown as { __releaseUnlock: () => void };
        (bridge as { invoke: typeof invoke }).invoke = (command, args) => {
          if (command !== "invoke_extension" || (args as { method: string }).method !== "apex.unlock_window_target") return invoke(command, args);
          return new Promise((_resolve, reject) => {
            w.__releaseUnlock = () => invoke(command, args).then(() => reject({ key: "backend:password.wrong" }), reject);
          });
        };
      });
      await field.fill("hunter22");
      await field.press("Enter");
      await expect.poll(() => page.getByRole("button", { name: "Unlocking…" }).count()).toBe(1);
      await field.fill("again");
      await field.press("Enter");
      await page.evaluate(() => (window as unknown as { __releaseUnlock: () => void }).__releaseUnlock());
      await expect.poll(() => page.locator("[data-testid=unlock-message]").textContent()).toBe("Incorrect password");
      expect(await field.inputValue()).toBe("");
      expect(await unlockCalls(page)).toEqual([
        { method: "apex.unlock_window_target", params: { targetKey: "quick-win-7", password: "hunter22" } },
      ]);
      await screenshot(page, "window-cover-wrong");
    });
  });

  it("reads its information again on every services event and keeps it when a fetch fails", async () => {
    const first = info({ lastError: { key: "backend:unlock.biometricFailed", params: { method: "Touch ID", reason: "cancelled" } } });
    const fetches = async (page: Page) =>
      (await extensionCalls(page)).filter((a) => (a as { method: string }).method === "apex.get_window_overlay_info");
    /** From now on the bridge answers a fetch with `next`, or refuses it when `next` is null. */
    const answerNext = (page: Page, next: WindowOverlayInfo | null) =>
      setFixtureEntry(page, "invoke_extension", next === null ? { reject: { key: "backend:lock.interrupted" } } : { reply: next });
    await withPage(URL, { fixture: fixture(first), viewport: VIEWPORT }, async (page) => {
      await expect.poll(() => page.locator("[data-testid=unlock-message]").textContent()).toBe("Could not unlock with Touch ID: cancelled");
      await expect.poll(() => listenerCount(page, "curtain-apex://services")).toBe(1);
      expect(await fetches(page)).toHaveLength(1);

      await answerNext(page, info({ titleLabel: "Terminal", subtitleLabel: { key: "apex:windows.covered" }, hasCustomPassword: true }));
      await emit(page, "curtain-apex://services", {});
      await expect.poll(() => page.locator("[data-testid=title]").textContent()).toBe("Terminal");
      expect(await page.locator("[data-testid=subtitle]").textContent()).toBe("Window locked");
      expect(await page.locator("[data-testid=unlock-message]").textContent()).toBe("");
      expect(await page.getByLabel("Password").getAttribute("placeholder")).toBe("App password");
      expect(await fetches(page)).toEqual([
        { method: "apex.get_window_overlay_info", params: { targetKey: "quick-win-7", winId: 7 } },
        { method: "apex.get_window_overlay_info", params: { targetKey: "quick-win-7", winId: 7 } },
      ]);

      await answerNext(page, null);
      await emit(page, "curtain-apex://services", {});
      await expect.poll(async () => (await fetches(page)).length).toBe(3);
      await page.waitForTimeout(200);
      expect(await page.locator("[data-testid=title]").textContent()).toBe("Terminal");
    });
  });

  it.each([
    ["a Mac", MAC_USER_AGENT, "⌘T", "Meta+T"],
    ["Linux", LINUX_USER_AGENT, "Ctrl+T", "Control+T"],
  ])("on %s names the Touch ID keys that work there", async (_name, userAgent, label, aria) => {
    const beforeLoad = (page: Page) => setUserAgent(page, userAgent);
    await withPage(URL, { fixture: fixture(info()), viewport: VIEWPORT, beforeLoad }, async (page) => {
      const button = page.getByRole("button", { name: "Touch ID", exact: true });
      await button.waitFor();
      expect([await page.getByTestId("biometric-keys").textContent(), await button.getAttribute("aria-keyshortcuts")]).toEqual([label, aria]);
      await screenshot(page, `window-cover-keys-${label === "⌘T" ? "mac" : "linux"}`);
    });
  });

  it.each(["shader_aurora", "shader_cyber_grid"])("draws the %s theme as a scene", async (theme) => {
    await withPage(URL, { fixture: fixture(info({ effectiveTheme: theme })), viewport: VIEWPORT }, async (page) => {
      const expected = theme === "shader_aurora" ? "shader_silk" : theme;
      await page.locator(`[data-theme-layer=${theme}] canvas[data-scene=${expected}]`).waitFor();
      await page.waitForTimeout(300);
      expect(await page.locator("[data-scene-failed]").count()).toBe(0);
      // Above the bar the scene has drawn a picture, not a flat fill.
      const { pixels } = await screenPixels(page, { clip: { x: 0, y: 0, width: VIEWPORT.width, height: 240 } });
      const colours = new Set<number>();
      for (let i = 0; i < pixels.length; i += 4 * 13) colours.add((pixels[i]! << 16) | (pixels[i + 1]! << 8) | pixels[i + 2]!);
      expect(colours.size).toBeGreaterThan(3);
      await screenshot(page, `window-cover-${theme}`);
    });
  });
});

