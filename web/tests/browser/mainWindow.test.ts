import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { buildDemoSnapshot } from "../../src/ipc/demo";
import type { CurtainSettings, FullAppSnapshot } from "../../src/models/records";
import { emit, listenerCount, recordedCalls, release } from "./fakeBridge";
import { browserSession, LINUX_USER_AGENT, MAC_USER_AGENT } from "./session";

const { withPage } = browserSession();

function snapshot(change: (s: FullAppSnapshot) => void = () => {}): FullAppSnapshot {
  const s = buildDemoSnapshot(1, 1_700_000_000_000);
  change(s);
  return s;
}

const tabLabels = async (page: Page) => {
  await page.locator(".window-tab").first().waitFor();
  return page.locator(".window-tab .window-tab-label").allTextContents();
};
const selectedPage = (page: Page) => page.locator("[data-view=main]").getAttribute("data-page");
const calls = async (page: Page, command: string) =>
  (await recordedCalls(page)).filter((c) => c.command === command).map((c) => c.args);
const savedSettings = async (page: Page) =>
  ((await calls(page, "save_settings")) as Array<{ settings: CurtainSettings }>).map((a) => a.settings);

async function openGeneral(page: Page) {
  await page.locator(".window-tab[data-page=general]").click();
  await page.getByRole("heading", { level: 1 }).waitFor();
}

describe("window frame", () => {
  it("shows the edition's brand and tabs, and the window bar as the drag region", async () => {
    await withPage("", {}, async (page) => {
      expect(await tabLabels(page)).toEqual([
        "Lock Screen", "Windows", "Auto Lock", "Unlocking", "Agents", "History", "General",
      ]);
      expect(await page.locator(".window-brand-text").textContent()).toBe("HushCurtain Apex");
      expect(await page.locator(".window-bar").evaluate((bar) => [bar.classList.contains("is-mac"), bar.hasAttribute("data-drag-region")])).toEqual([true, true]);
      expect(await page.getByRole("navigation", { name: "Settings" }).count()).toBe(1);
      expect(await selectedPage(page)).toBe("shield");
      expect(await page.locator(".window-tab.is-selected").getAttribute("aria-current")).toBe("page");
      expect(await page.locator(".window-status").textContent()).toBe("Not locked");
    });
  });

  it("starts a window drag from the bar but not from its tabs", async () => {
    await withPage("", { fixture: { get_snapshot: { reply: snapshot() } } }, async (page) => {
      await page.locator(".window-brand").click();
      await page.locator(".window-tab[data-page=history]").click();
      await expect.poll(() => selectedPage(page)).toBe("history");
      expect(await calls(page, "plugin:window|start_dragging")).toHaveLength(1);
    });
  });

  it("switches page on open-page events; an unknown id shows the first page", async () => {
    await withPage("", { fixture: { get_snapshot: { reply: snapshot() } } }, async (page) => {
      await expect.poll(() => listenerCount(page, "curtain://open-page")).toBe(1);
      await emit(page, "curtain://open-page", "auto-lock");
      await expect.poll(() => selectedPage(page)).toBe("auto-lock");
      expect(await page.getByRole("heading", { level: 1 }).textContent()).toBe("Auto Lock");
      await emit(page, "curtain://open-page", "no-such-page");
      await expect.poll(() => selectedPage(page)).toBe("shield");
      // The Lock Screen page draws its own header.
      expect(await page.locator(".settings-page-header").count()).toBe(0);
      expect(await page.locator(".lock-hero h1").textContent()).toBe("Aurora");
    });
  });

  it("follows the emulated colour scheme", async () => {
    await withPage("", {}, async (page) => {
      const theme = () => page.evaluate(() => document.documentElement.dataset.theme);
      await page.locator("[data-view=main]").waitFor();
      await page.emulateMedia({ colorScheme: "light" });
      await expect.poll(theme).toBe("light");
      await page.emulateMedia({ colorScheme: "dark" });
      await expect.poll(theme).toBe("dark");
    });
  });

  it("moves the tab highlight under the selected tab", async () => {
    await withPage("", {}, async (page) => {
      const placed = () =>
        page.evaluate(() => {
          const slider = document.querySelector<HTMLElement>(".window-tab-slider")!.getBoundingClientRect();
          const tab = document.querySelector<HTMLElement>(".window-tab.is-selected")!.getBoundingClientRect();
          return Math.abs(slider.left - tab.left) < 1 && Math.abs(slider.width - tab.width) < 1;
        });
      await expect.poll(placed).toBe(true);
      await page.locator(".window-tab[data-page=general]").click();
      await expect.poll(placed).toBe(true);
    });
  });

  it("closes a tab's tooltip when the pointer leaves the window from the tab", async () => {
    await withPage("", {}, async (page) => {
      const tab = page.locator(".window-tab[data-page=history]");
      await tab.hover();
      await page.locator(".settings-tooltip").waitFor();
      // Leaving the window past the bar's top edge: the engine reports the
      // leave and then no pointer moves at all.
      const box = (await tab.boundingBox())!;
      await page.mouse.move(box.x + box.width / 2, -1);
      await expect.poll(() => page.locator(".settings-tooltip").count()).toBe(0);
    });
  });

  it("drops the keyboard focus when the screens lock", async () => {
    await withPage("", { fixture: { get_snapshot: { reply: snapshot() } } }, async (page) => {
      await openGeneral(page);
      await page.getByRole("switch", { name: "Prevent automatic sleep" }).focus();
      await expect.poll(() => listenerCount(page, "curtain://snapshot")).toBe(1);
      await emit(page, "curtain://snapshot", snapshot((s) => (s.lockState.isLocked = true)));
      await expect.poll(() => page.locator(".window-status").textContent()).toBe("Locked");
      expect(await page.evaluate(() => document.activeElement === document.body)).toBe(true);
    });
  });
});

describe("fitting the navigation", () => {
  const fit = (page: Page) => page.locator(".window-bar").getAttribute("data-fit");
  // Every tab lies inside the navigation, none cut off.
  const allTabsShown = (page: Page) =>
    page.evaluate(() => {
      const nav = document.querySelector(".window-nav")!.getBoundingClientRect();
      return [...document.querySelectorAll(".window-tab")].every((tab) => {
        const r = tab.getBoundingClientRect();
        return r.left >= nav.left - 0.5 && r.right <= nav.right + 0.5 && r.width > 0;
      });
    });
  const shown = (page: Page, selector: string) =>
    page.locator(selector).first().evaluate((e) => getComputedStyle(e).display !== "none");

  // The kept level is the first that fits: the one before it overflows.
  const firstFitting = (page: Page) =>
    page.evaluate(() => {
      const bar = document.querySelector<HTMLElement>(".window-bar")!;
      const nav = document.querySelector<HTMLElement>(".window-nav")!;
      const level = Number(bar.dataset.fit);
      if (level === 0) return true;
      bar.dataset.fit = String(level - 1);
      const overflowed = nav.scrollWidth > nav.clientWidth;
      bar.dataset.fit = String(level);
      return overflowed;
    });

  it.each(["en-US", "zh-CN"])("in %s keeps every tab whole from 1280 down to 560 px", async (language) => {
    await withPage("", { languages: [language], size: { width: 1280, height: 600 } }, async (page) => {
      await page.locator("[data-view=main]").waitFor();
      const levels: number[] = [];
      for (const width of [1280, 960, 820, 700, 560]) {
        await page.setViewportSize({ width, height: 600 });
        await page.waitForTimeout(80);
        levels.push(Number(await fit(page)));
        expect(await allTabsShown(page), `${width} px`).toBe(true);
        if (levels.at(-1)! < 5) expect(await firstFitting(page), `${width} px`).toBe(true);
      }
      expect(levels[0]).toBe(0);
      expect([...levels].sort()).toEqual(levels);
      expect(levels.at(-1)).toBeGreaterThan(levels[0]!);
    });
  });

  it("hides the brand text, then the status text, then the icons, then the other labels", async () => {
    await withPage("", { size: { width: 1280, height: 600 } }, async (page) => {
      await page.locator("[data-view=main]").waitFor();
      const state = async () => ({
        brand: await shown(page, ".window-brand-text"),
        status: await shown(page, ".window-status-text"),
        icons: await shown(page, ".window-tab-icon"),
        otherLabels: await shown(page, ".window-tab:not(.is-selected) .window-tab-label"),
      });
      const seen: Record<string, Awaited<ReturnType<typeof state>>> = {};
      for (const width of [1280, 900, 840, 760, 600]) {
        await page.setViewportSize({ width, height: 600 });
        await page.waitForTimeout(100);
        seen[(await fit(page))!] = await state();
      }
      expect(seen["0"]).toEqual({ brand: true, status: true, icons: true, otherLabels: true });
      expect(seen["5"]).toEqual({ brand: false, status: false, icons: true, otherLabels: false });
      for (const [level, s] of Object.entries(seen)) {
        expect(s.brand, `level ${level}`).toBe(Number(level) < 2);
        if (Number(level) < 5) expect(s.status, `level ${level}`).toBe(Number(level) < 3);
      }
    });
  });
});

describe("notices", () => {
  const noAccess = (change: (s: FullAppSnapshot) => void = () => {}) =>
    snapshot((s) => {
      s.capabilities.accessibilityGranted = false;
      change(s);
    });

  it("shows the Accessibility card on Lock Screen and Auto Lock, elsewhere only with a lock error", async () => {
    const fixture = { get_snapshot: { reply: noAccess() } };
    await withPage("", { fixture }, async (page) => {
      const card = page.locator("[data-testid=accessibility-card]");
      await card.waitFor();
      await page.locator(".window-tab[data-page=auto-lock]").click();
      expect(await card.count()).toBe(1);
      await page.locator(".window-tab[data-page=history]").click();
      await expect.poll(() => card.count()).toBe(0);
      await expect.poll(() => listenerCount(page, "curtain://snapshot")).toBe(1);
      await emit(page, "curtain://snapshot", noAccess((s) => (s.lockState.lockError = { key: "backend:lock.inputUnavailable" })));
      await card.waitFor();
      expect(await page.locator("[data-testid=lock-error]").textContent()).toBe(
        "The last lock failed because keyboard and mouse interception did not start. Check permissions and try again.",
      );
      expect(await page.locator("[data-testid=lock-error]").getAttribute("role")).toBe("alert");

      await page.getByRole("button", { name: "Open System Settings" }).click();
      await expect.poll(() => calls(page, "request_accessibility_permission")).toEqual([
        {
          instructions: "Drag to the list above",
          manual: "Run the packaged HushCurtain Apex.app to drag its icon into Accessibility.",
          detail: "Drag the app into the list and check that Accessibility is on.",
          repair: "Already on? Remove the old entry and drag the icon in again.",
          close: "Close",
        },
      ]);
    });
  });
});

describe("settings saver", () => {
  it("sends two quick toggles one after the other, the second carrying both", async () => {
    const fixture = { get_snapshot: { reply: snapshot() }, save_settings: { reply: snapshot(), hold: true, echoSettings: true } };
    await withPage("", { fixture }, async (page) => {
      await openGeneral(page);
      const sleep = page.getByRole("switch", { name: "Prevent automatic sleep" });
      const lid = page.getByRole("switch", { name: "Keep running with the lid closed" });
      const started = Date.now();
      await sleep.click();
      await lid.click();
      expect(Date.now() - started).toBeLessThan(500);
      await page.waitForTimeout(100);
      expect(await savedSettings(page)).toHaveLength(1);

      await release(page, "save_settings");
      await expect.poll(async () => (await savedSettings(page)).length).toBe(2);
      await release(page, "save_settings");
      const [first, second] = await savedSettings(page);
      expect(first!.power).toEqual({ preventIdleSleep: false, clamshellKeepAwake: false, clamshellMinBatteryPct: 15 });
      expect(second!.power).toEqual({ preventIdleSleep: false, clamshellKeepAwake: true, clamshellMinBatteryPct: 15 });
      await expect.poll(() => lid.getAttribute("aria-checked")).toBe("true");
      expect(await sleep.getAttribute("aria-checked")).toBe("false");
    });
  });

  it("shows a refused save translated with Close, and clears it when the lock state flips", async () => {
    const fixture = { get_snapshot: { reply: snapshot() }, save_settings: { reject: { key: "backend:settings.locked" } } };
    await withPage("", { fixture }, async (page) => {
      await openGeneral(page);
      const error = page.locator("[data-testid=save-error]");
      const sleep = page.getByRole("switch", { name: "Prevent automatic sleep" });
      await sleep.click();
      await expect.poll(() => error.locator(".settings-notice-text").textContent()).toBe(
        "The screen is locked. Unlock it before changing settings",
      );
      // The backend kept its settings, so the switch shows them.
      expect(await sleep.getAttribute("aria-checked")).toBe("true");
      await error.getByRole("button", { name: "Close" }).click();
      await expect.poll(() => error.count()).toBe(0);

      await sleep.click();
      await error.waitFor();
      await emit(page, "curtain://snapshot", snapshot((s) => (s.lockState.isLocked = true)));
      await expect.poll(() => error.count()).toBe(0);
    });
  });
});

describe("shortcut editor", () => {
  type Step = { keys: string[]; sent: string | null; label: string };
  const cases: Array<[string, string, Step]> = [
    ["Mac", MAC_USER_AGENT, { keys: ["Meta+Shift+KeyL"], sent: "CommandOrControl+Shift+KeyL", label: "⌘⇧L" }],
    ["Mac", MAC_USER_AGENT, { keys: ["Control+Shift+KeyK"], sent: "Control+Shift+KeyK", label: "⌃⇧K" }],
    ["Mac", MAC_USER_AGENT, { keys: ["Shift", "Shift+KeyL", "F5"], sent: "F5", label: "F5" }],
    ["Linux", LINUX_USER_AGENT, { keys: ["Control+Shift+KeyL"], sent: "CommandOrControl+Shift+KeyL", label: "Ctrl+Shift+L" }],
    ["Linux", LINUX_USER_AGENT, { keys: ["Meta+KeyJ"], sent: "Super+KeyJ", label: "Super+J" }],
    ["Linux", LINUX_USER_AGENT, { keys: ["Alt", "Escape"], sent: null, label: "Ctrl+Shift+L" }],
  ];

  it.each(cases)("on %s records %j", async (_os, userAgent, step) => {
    const fixture = { get_snapshot: { reply: snapshot() }, set_lock_shortcut: { reply: snapshot(), echoShortcut: true } };
    await withPage("", { fixture, userAgent }, async (page) => {
      await openGeneral(page);
      const record = page.locator("[data-testid=shortcut-record]");
      await record.click();
      expect(await record.textContent()).toBe("Press the shortcut");
      expect(await page.getByText("Press Esc to cancel.").count()).toBe(1);
      for (const key of step.keys) await page.keyboard.press(key);
      await expect.poll(() => record.textContent()).toBe(step.label);
      expect(await calls(page, "set_lock_shortcut")).toEqual(step.sent === null ? [] : [{ shortcut: step.sent }]);
    });
  });

  it("clears the shortcut, and shows a refusal under the editor", async () => {
    const fixture = { get_snapshot: { reply: snapshot() }, set_lock_shortcut: { reply: snapshot(), echoShortcut: true } };
    await withPage("", { fixture, userAgent: MAC_USER_AGENT }, async (page) => {
      await openGeneral(page);
      expect(await page.locator(".settings-key").allTextContents()).toEqual(["⌘", "⇧", "L"]);
      await page.getByRole("button", { name: "Clear" }).click();
      await expect.poll(() => page.locator("[data-testid=shortcut-record]").textContent()).toBe("Set shortcut");
      expect(await page.locator(".settings-key").count()).toBe(0);
      expect(await calls(page, "set_lock_shortcut")).toEqual([{ shortcut: "" }]);
    });
    const refusing = {
      get_snapshot: { reply: snapshot((s) => (s.shortcutError = { key: "backend:shortcut.notReplaced" })) },
      set_lock_shortcut: { reject: { key: "backend:shortcut.inUse" } },
    };
    await withPage("", { fixture: refusing }, async (page) => {
      await openGeneral(page);
      const editor = page.locator("[data-testid=shortcut-editor]");
      expect(await editor.getByRole("alert").textContent()).toBe("Could not change the shortcut. The previous one is still in use");
      await page.locator("[data-testid=shortcut-record]").click();
      await page.keyboard.press("Control+Alt+KeyP");
      await expect.poll(() => editor.getByRole("alert").textContent()).toBe(
        "This shortcut can’t be used. It may already be in use. Choose another one",
      );
    });
  });
});

describe("General page", () => {
  it("saves the language, and the views switch when it comes back", async () => {
    const fixture = { get_snapshot: { reply: snapshot() }, save_settings: { reply: snapshot(), echoSettings: true } };
    await withPage("", { fixture }, async (page) => {
      await openGeneral(page);
      const choices = page.getByRole("radiogroup", { name: "Language" }).getByRole("radio");
      const names = await choices.allTextContents();
      expect(names.slice(0, 2)).toEqual(["System", "English"]);
      expect(names[2]).toMatch(/中文/);
      expect(await choices.first().getAttribute("aria-checked")).toBe("true");
      await choices.nth(2).click();
      await expect.poll(() => page.locator(".window-status").textContent()).toBe("未锁定");
      expect((await savedSettings(page)).map((s) => s.language)).toEqual(["zh-Hans"]);
      expect(await page.evaluate(() => document.documentElement.lang)).toBe("zh-Hans");
    });
  });

  it("saves the power options, the battery slider only while the lid switch is on", async () => {
    const fixture = { get_snapshot: { reply: snapshot() }, save_settings: { reply: snapshot(), echoSettings: true } };
    await withPage("", { fixture }, async (page) => {
      await openGeneral(page);
      const slider = page.locator("[data-testid=lid-battery]");
      expect(await slider.count()).toBe(0);
      await page.getByRole("switch", { name: "Keep running with the lid closed" }).click();
      await slider.waitFor();
      expect(await slider.locator("output").textContent()).toBe("15%");
      await slider.getByRole("slider").focus();
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("ArrowRight");
      expect(await slider.locator("output").textContent()).toBe("25%");
      await expect.poll(async () => (await savedSettings(page)).length).toBe(2);
      expect((await savedSettings(page)).map((s) => s.power)).toEqual([
        { preventIdleSleep: true, clamshellKeepAwake: true, clamshellMinBatteryPct: 15 },
        { preventIdleSleep: true, clamshellKeepAwake: true, clamshellMinBatteryPct: 25 },
      ]);
      await page.getByRole("switch", { name: "Keep running with the lid closed" }).click();
      await expect.poll(() => slider.count()).toBe(0);
      await expect.poll(async () => (await savedSettings(page)).at(-1)?.power.clamshellMinBatteryPct).toBe(25);
    });
  });

  it("lists the technical details with translated extension names, closed at first", async () => {
    const fixture = {
      get_snapshot: {
        reply: snapshot((s) => {
          s.capabilities.onAcPower = false;
          s.capabilities.batteryPercent = 41;
          s.registeredPlugins = [
            { id: "core.password_unlock", slot: "unlock_strategy", name: { key: "backend:plugin.password" }, source: "core", active: true },
            { id: "apex.display_gate", slot: "unlock_strategy", name: { key: "apexBackend:plugin.displayGate" }, source: "apex", active: false },
          ];
        }),
      },
    };
    await withPage("", { fixture }, async (page) => {
      await openGeneral(page);
      const details = page.locator("[data-testid=general-details]");
      expect(await details.locator(".settings-row").count()).toBe(0);
      await details.getByRole("button", { name: "Technical details" }).click();
      expect(await details.locator(".settings-collapsible-body .settings-row").allInnerTexts()).toEqual([
        "Power\n41%, on battery",
        "Local port\n127.0.0.1:47833",
        "Password\ncore.password_unlock\nOn",
        "Required display\napex.display_gate\nOff",
      ]);
    });
  });
});
