import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { browserSession } from "./browserSession";
import { cover, locked, NOW, withPassword } from "./fixtures/lockedSnapshots";

const { withPage, screenshot } = browserSession();
const VIEWPORT = { width: 1280, height: 800 };

async function openDisguise(mode: string, lockedMinutesAgo: number, body: (page: Page) => Promise<void>) {
  const fixture = { get_snapshot: { reply: locked(withPassword, cover(mode, lockedMinutesAgo)) } };
  await withPage("?view=shield", { fixture, clockAt: NOW, viewport: VIEWPORT }, async (page) => {
    await page.locator(`[data-disguise=${mode}]`).waitFor();
    await body(page);
  });
}

const progressText = (page: Page) => page.locator("[data-testid=decoy-progress]").textContent();
const fillPercent = (page: Page) =>
  page.locator("[data-testid=decoy-progress]").evaluate((e) => parseFloat((e as HTMLElement).style.width));

describe("disguise covers", () => {
  it.each([
    [0, 14, "About 36 minutes remaining"],
    [12, 55.5, "About 19 minutes remaining"],
  ])("the system update %d minutes into the lock shows %d%%", async (minutes, percent, remaining) => {
    await openDisguise("decoy_macos_update", minutes, async (page) => {
      expect(await fillPercent(page)).toBeCloseTo(percent, 1);
      expect(await page.locator(".hc-mac-remaining").textContent()).toBe(remaining);
      await screenshot(page, `disguise-mac-update-${minutes}min`);
    });
  });

  it("the system update creeps on with the clock", async () => {
    await openDisguise("decoy_macos_update", 12, async (page) => {
      await page.clock.runFor(12 * 60_000);
      expect(await fillPercent(page)).toBeCloseTo(76.25, 1);
    });
  });

  it("the other system's update orbits five dots with staggered starts", async () => {
    await openDisguise("decoy_win_update", 12, async (page) => {
      expect(await progressText(page)).toBe("Working on updates 54% complete.");
      const dots = await page.locator(".hc-winring-dot").evaluateAll((all) =>
        all.map((e) => {
          const style = getComputedStyle(e);
          return [style.animationName, style.animationDuration, style.animationDelay];
        }),
      );
      expect(dots).toEqual([0, 240, 480, 720, 960].map((ms) => ["hc-winring-orbit", "5.5s", `${ms / 1000}s`]));
      await screenshot(page, "disguise-win-update");
    });
  });

  it.each([
    [12, "50% complete"],
    [24, "75% complete"],
  ])("the stop screen %d minutes into the lock reads %s", async (minutes, text) => {
    await openDisguise("decoy_win_bsod", minutes, async (page) => {
      expect(await progressText(page)).toBe(text);
      expect(await page.getByText("Stop code: CRITICAL_PROCESS_DIED").count()).toBe(1);
      expect(await page.locator(".hc-bsod-code rect").count()).toBeGreaterThan(200);
      if (minutes === 12) await screenshot(page, "disguise-bsod");
    });
  });

  it("the terminal appends a line every 1.1 s and never holds more than 19", async () => {
    await openDisguise("decoy_kernel_build", 1, async (page) => {
      const lines = page.locator("[data-testid=terminal-log] p");
      expect(await lines.count()).toBe(5);
      await page.clock.runFor(1100);
      expect(await lines.count()).toBe(6);
      expect(await lines.last().textContent()).toMatch(/^\[09:30:01\.\d{3}\] {4}\[metal\] compiling kernel/);
      await page.clock.runFor(1100 * 30);
      expect(await lines.count()).toBe(19);
      await screenshot(page, "disguise-terminal");
    });
  });

  it("draws no agent card over the update and stop screens", async () => {
    await openDisguise("decoy_win_bsod", 3, async (page) => {
      expect(await page.locator("[data-testid=agent-hud]").count()).toBe(0);
    });
  });
});
