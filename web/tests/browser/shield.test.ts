import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { FullAppSnapshot } from "../../src/models/records";
import { browserSession } from "./browserSession";
import { emit, listenerCount, recordedCalls, type Fixture } from "./fakeBridge";
import {
  boundTo,
  cover,
  locked,
  missingDisplays,
  NOW,
  recovery,
  retryIn,
  tapRunning,
  typed,
  withPassword,
} from "./fixtures/lockedSnapshots";
import { setUserAgent } from "./harness";
import { LINUX_USER_AGENT, MAC_USER_AGENT, WINDOWS_USER_AGENT } from "./session";

const { withPage, screenshot } = browserSession();
const VIEWPORT = { width: 1000, height: 600 };
const BUILTIN = "MOCK-BUILTIN-UUID";
const EXTERNAL = "MOCK-EXTERNAL-1";

const bridge = (snapshot: FullAppSnapshot, more: Fixture = {}): Fixture => ({ get_snapshot: { reply: snapshot }, ...more });
const panel = (page: Page) => page.locator("[data-testid=shield-panel]");
const shieldCalls = async (page: Page) =>
  (await recordedCalls(page)).filter((c) => c.command !== "get_snapshot" && c.command !== "invoke_extension");

async function shield(page: Page, hardwareId = BUILTIN) {
  await page.locator(`[data-view=shield][data-hw-id="${hardwareId}"]`).waitFor();
}

describe("lock screen in demo mode", () => {
  it("shows the first display and the any-key hint", async () => {
    await withPage("?view=shield&screens=2", { viewport: VIEWPORT }, async (page) => {
      await shield(page);
      expect(await panel(page).textContent()).toBe("Press any key or click to unlock");
      await screenshot(page, "shield-demo-any-key");
    });
  });
});

describe("input forwarding", () => {
  it("forwards a letter, Enter, Control+T and a click at the centre with their exact arguments", async () => {
    await withPage("?view=shield", { fixture: bridge(locked(withPassword)), viewport: VIEWPORT }, async (page) => {
      await shield(page);
      const seenByPage = await page.evaluate(() => {
        const w = window as unknown as { __pageKeys: number };
        w.__pageKeys = 0;
        document.addEventListener("keydown", () => (w.__pageKeys += 1));
        return w.__pageKeys;
      });
      await page.keyboard.press("a");
      await page.keyboard.press("Enter");
      await page.keyboard.press("Control+t");
      await page.mouse.click(500, 300);
      await expect.poll(async () => (await shieldCalls(page)).length).toBe(5);
      expect(await shieldCalls(page)).toEqual([
        { command: "frontend_shield_key_input", args: { keyCode: "KeyA", text: "a" } },
        { command: "frontend_shield_key_input", args: { keyCode: "Enter", text: "" } },
        // The modifier's own press goes too; the backend ignores it.
        { command: "frontend_shield_key_input", args: { keyCode: "ControlLeft", text: "" } },
        { command: "trigger_biometric_unlock" },
        {
          command: "frontend_shield_click_input",
          args: { screenHardwareId: BUILTIN, localXNorm: 0.5, localYNorm: 0.5, screenW: 1000, screenH: 600 },
        },
      ]);
      expect(await page.evaluate(() => (window as unknown as { __pageKeys: number }).__pageKeys)).toBe(seenByPage);
    });
  });

  it("forwards nothing and hides the pointer while the input tap runs", async () => {
    await withPage("?view=shield", { fixture: bridge(locked(withPassword, typed(3), tapRunning)), viewport: VIEWPORT }, async (page) => {
      await shield(page);
      await page.keyboard.press("a");
      await page.mouse.click(100, 100);
      expect(await page.locator("[data-view=shield]").evaluate((e) => getComputedStyle(e).cursor)).toBe("none");
      expect(await page.locator("[data-testid=pin-dots] > span").count()).toBe(3);
      expect(await shieldCalls(page)).toEqual([]);
    });
  });

  it("forwards nothing while the recovery field is open, and keeps presses on its controls", async () => {
    const snapshot = locked(withPassword, missingDisplays("Studio Display"), recovery(true));
    await withPage("?view=shield", { fixture: bridge(snapshot), viewport: VIEWPORT }, async (page) => {
      await shield(page);
      expect(await page.locator("[data-view=shield]").evaluate((e) => getComputedStyle(e).cursor)).toBe("default");
      await page.getByRole("button", { name: "Use recovery code" }).click();
      const field = page.getByLabel("Recovery code");
      await expect.poll(() => field.evaluate((e) => e === document.activeElement)).toBe(true);
      await page.keyboard.type("ab");
      await page.mouse.click(100, 100);
      expect(await field.inputValue()).toBe("ab");
      expect(await shieldCalls(page)).toEqual([]);
      await page.getByRole("button", { name: "Cancel" }).click();
      await page.keyboard.press("b");
      await expect.poll(() => shieldCalls(page)).toEqual([
        { command: "frontend_shield_key_input", args: { keyCode: "KeyB", text: "b" } },
      ]);
    });
  });
  it("closes the recovery entry with the reconnect panel, and offers its button when the panel comes back", async () => {
    const missing = locked(withPassword, missingDisplays("Studio Display"), recovery(true));
    await withPage("?view=shield", { fixture: bridge(missing), viewport: VIEWPORT }, async (page) => {
      await shield(page);
      await page.getByRole("button", { name: "Use recovery code" }).click();
      await page.getByLabel("Recovery code").waitFor();
      await expect.poll(() => listenerCount(page, "curtain://snapshot")).toBe(1);
      await emit(page, "curtain://snapshot", locked(withPassword, recovery(true)));
      await expect.poll(() => panel(page).count()).toBe(0);
      await emit(page, "curtain://snapshot", missing);
      await page.getByRole("button", { name: "Use recovery code" }).waitFor();
      expect(await page.getByLabel("Recovery code").count()).toBe(0);
      expect(await page.locator("[data-view=shield]").getAttribute("data-forwarding")).toBe("true");
      await page.keyboard.press("b");
      await expect.poll(() => shieldCalls(page)).toEqual([
        { command: "frontend_shield_key_input", args: { keyCode: "KeyB", text: "b" } },
      ]);
      await screenshot(page, "shield-reconnect-again");
    });
  });
});

describe("panels", () => {
  it("counts the retry wait down in whole seconds, then shows nothing", async () => {
    const snapshot = locked(withPassword, typed(0), retryIn(4200));
    await withPage("?view=shield", { fixture: bridge(snapshot), clockAt: NOW, viewport: VIEWPORT }, async (page) => {
      await shield(page);
      const message = page.locator("[data-testid=shield-message]");
      await expect.poll(() => message.textContent()).toBe("Too many attempts. Try again in 5 seconds.");
      await screenshot(page, "shield-prompt-wait");
      const seen = new Set<string>();
      for (let step = 0; step < 10; step++) {
        await page.clock.runFor(500);
        seen.add((await message.textContent()) ?? "");
      }
      expect([...seen]).toEqual([
        "Too many attempts. Try again in 4 seconds.",
        "Too many attempts. Try again in 3 seconds.",
        "Too many attempts. Try again in 2 seconds.",
        "Too many attempts. Try again in 1 second.",
        "",
      ]);
    });
  });

  it("shows the dots, the error and the legend only on the bound display", async () => {
    const snapshot = locked(withPassword, typed(4), boundTo(EXTERNAL), (s) => (s.lockState.lastAuthError = { key: "backend:password.wrong" }));
    await withPage(`?view=shield&hwId=${EXTERNAL}`, { fixture: bridge(snapshot), viewport: VIEWPORT }, async (page) => {
      await shield(page, EXTERNAL);
      expect(await page.locator("[data-testid=pin-dots] > span").count()).toBe(4);
      expect(await page.getByRole("img", { name: "4 characters entered" }).count()).toBe(1);
      expect(await page.getByRole("alert").textContent()).toBe("Incorrect password");
      expect(await page.locator("[data-testid=key-legend]").count()).toBe(1);
      await screenshot(page, "shield-prompt-error");
    });
    await withPage(`?view=shield&hwId=${BUILTIN}`, { fixture: bridge(snapshot), viewport: VIEWPORT }, async (page) => {
      await shield(page);
      expect(await panel(page).count()).toBe(0);
      await screenshot(page, "shield-password-idle");
    });
  });

  // The backend says "macos" wherever it runs; the keys that reach it are the web view's system's.
  it.each([
    ["a Mac", MAC_USER_AGENT, "macos", ["Return", "Unlock", "⌘T", "Use Touch ID", "Esc", "Close"]],
    ["Linux", LINUX_USER_AGENT, "macos", ["Enter", "Unlock", "Ctrl+T", "Use Touch ID", "Esc", "Close"]],
    ["Windows", WINDOWS_USER_AGENT, "windows", ["Enter", "Unlock", "Ctrl+T", "Use Windows Hello", "Esc", "Close"]],
  ])("on %s the legend names the keys that work there", async (name, userAgent, os, words) => {
    const snapshot = locked(withPassword, typed(2), (s) => (s.capabilities.os = os));
    const beforeLoad = (page: Page) => setUserAgent(page, userAgent);
    await withPage("?view=shield", { fixture: bridge(snapshot), viewport: VIEWPORT, beforeLoad }, async (page) => {
      await shield(page);
      const legend = page.locator("[data-testid=key-legend]");
      expect(await legend.locator("dt, dd").allTextContents()).toEqual(words);
      if (name !== "Windows") await screenshot(page, `shield-legend-${name === "Linux" ? "linux" : "mac"}`);
      // The named keys are the ones the view forwards as the biometric unlock.
      const mac = words[2] === "⌘T";
      await page.keyboard.press(mac ? "Meta+KeyT" : "Control+KeyT");
      await expect.poll(() => shieldCalls(page)).toEqual([
        { command: "frontend_shield_key_input", args: { keyCode: mac ? "MetaLeft" : "ControlLeft", text: "" } },
        { command: "trigger_biometric_unlock" },
      ]);
    });
  });

  it("lists the missing displays and offers recovery only where allowed", async () => {
    const missing = missingDisplays("Studio Display", "DELL U2720Q", "LG UltraFine");
    await withPage("?view=shield", { fixture: bridge(locked(withPassword, missing, recovery(false))), viewport: VIEWPORT }, async (page) => {
      await shield(page);
      expect(await page.locator("[data-testid=reconnect-hint]").textContent()).toBe(
        "Reconnect to unlock: Studio Display, DELL U2720Q and LG UltraFine",
      );
      expect(await page.getByRole("button").count()).toBe(0);
      await screenshot(page, "shield-reconnect-no-recovery");
    });
  });

  it("asks for the display back instead of any key when no password is set", async () => {
    await withPage("?view=shield", { fixture: bridge(locked(missingDisplays("Studio Display"), recovery(true))), viewport: VIEWPORT }, async (page) => {
      await shield(page);
      expect(await page.locator("[data-testid=reconnect-hint]").textContent()).toBe("Reconnect to unlock: Studio Display");
      expect(await page.getByText("Press any key or click to unlock").count()).toBe(0);
      expect(await page.getByRole("button", { name: "Use recovery code" }).count()).toBe(1);
      await screenshot(page, "shield-reconnect-no-password");
    });
  });

  it("keeps a rejected recovery code and shows its translated error", async () => {
    const fixture = bridge(locked(withPassword, missingDisplays("Studio Display"), recovery(true)), {
      emergency_unlock: { reject: { key: "backend:unlock.recoveryWrong" } },
    });
    await withPage("?view=shield", { fixture, viewport: VIEWPORT }, async (page) => {
      await shield(page);
      await screenshot(page, "shield-reconnect");
      await page.getByRole("button", { name: "Use recovery code" }).click();
      await page.getByLabel("Recovery code").fill("AAAA-BBBB-CCCC-DDDD");
      await page.getByRole("button", { name: "Unlock" }).click();
      await expect.poll(() => page.locator("[data-testid=recovery-error]").textContent()).toBe("Incorrect recovery code");
      expect(await page.getByLabel("Recovery code").inputValue()).toBe("AAAA-BBBB-CCCC-DDDD");
      expect((await recordedCalls(page)).filter((c) => c.command === "emergency_unlock")).toEqual([
        { command: "emergency_unlock", args: { recoveryCode: "AAAA-BBBB-CCCC-DDDD" } },
      ]);
      await screenshot(page, "shield-recovery-error");
    });
  });

  it("counts the preview down in its badge", async () => {
    const snapshot = locked((s) => (s.lockState.previewAutoUnlockAtMs = NOW + 2500));
    await withPage("?view=shield", { fixture: bridge(snapshot), clockAt: NOW, viewport: VIEWPORT }, async (page) => {
      await shield(page);
      const badge = page.locator("[data-testid=preview-badge]");
      await expect.poll(() => badge.textContent()).toBe("Previewing. Unlocks in 3 seconds");
      await screenshot(page, "shield-preview");
      await page.clock.runFor(2000);
      expect(await badge.textContent()).toBe("Previewing. Unlocks in 1 second");
    });
  });

  it("shows the in-use line on the two covers that carry it", async () => {
    await withPage("?view=shield", { fixture: bridge(locked(withPassword, cover("frosted_mask"))), viewport: VIEWPORT }, async (page) => {
      await shield(page);
      expect(await panel(page).textContent()).toBe("This computer is in use. Please don’t touch it.");
      await screenshot(page, "shield-in-use");
    });
  });
});

describe("edition overlay", () => {
  it("shows the agent card over plain covers only, and the click-spot progress", async () => {
    const hud = (s: FullAppSnapshot) => {
      for (const content of Object.values(s.resolvedScreenCurtains)) content.metadata = { showAgentHud: true, transparentTintPct: 0 };
      s.lockState.extensionState = { "apex.hotspot_sequence": { progress: 2, total: 3 } };
    };
    await withPage("?view=shield", { fixture: bridge(locked(withPassword, cover("solid_color"), hud)), viewport: VIEWPORT }, async (page) => {
      await shield(page);
      const card = page.locator("[data-testid=agent-hud]");
      await card.waitFor();
      expect(await card.locator("p").allTextContents()).toEqual([
        "Claude Code",
        "Refactoring the payment module",
        "Ran the test suite: 214 passed",
      ]);
      expect(await card.locator("[style*=width]").evaluate((e) => (e as HTMLElement).style.width)).toBe("68%");
      expect(await page.locator("[data-testid=hotspot-badge]").textContent()).toBe("2 / 3");
      await screenshot(page, "shield-agent-hud");
    });
    await withPage("?view=shield", { fixture: bridge(locked(withPassword, cover("shader_aurora"), hud)), viewport: VIEWPORT }, async (page) => {
      await shield(page);
      await page.locator("[data-testid=hotspot-badge]").waitFor();
      expect(await page.locator("[data-testid=agent-hud]").count()).toBe(0);
    });
  });
});

describe("page background", () => {
  it("is see-through under the Clear cover and comes back when the cover changes", async () => {
    await withPage("?view=shield", { fixture: bridge(locked(cover("solid_color"))), viewport: VIEWPORT }, async (page) => {
      await shield(page);
      const backgrounds = () =>
        page.evaluate(() => [document.documentElement, document.body].map((e) => [e.style.background, getComputedStyle(e).backgroundColor]));
      const before = await backgrounds();
      expect(before[1]![1]).not.toBe("rgba(0, 0, 0, 0)");
      await expect.poll(() => listenerCount(page, "curtain://snapshot")).toBe(1);
      await emit(page, "curtain://snapshot", locked(cover("transparent_watch")));
      await expect.poll(backgrounds).toEqual([
        ["transparent", "rgba(0, 0, 0, 0)"],
        ["transparent", "rgba(0, 0, 0, 0)"],
      ]);
      expect(await page.locator("[data-view=shield]").evaluate((e) => getComputedStyle(e).backgroundColor)).toBe("rgba(0, 0, 0, 0)");
      await emit(page, "curtain://snapshot", locked(cover("solid_color")));
      await expect.poll(backgrounds).toEqual(before);
    });
  });
});

describe("layer guards", () => {
  it("shows black in place of a cover that fails to draw, and keeps the panel", async () => {
    // The clock overlay is part of the cover; make it fail.
    const failing = (page: Page) =>
      page.addInitScript(() => {
        Intl.DateTimeFormat.prototype.formatToParts = () => {
          throw new Error("no clock");
        };
      });
    const snapshot = locked(cover("solid_color"), (s) => (s.settings.extensions["core.scenes"] = { showTime: true }));
    await withPage("?view=shield", { fixture: bridge(snapshot), viewport: VIEWPORT, beforeLoad: failing }, async (page) => {
      await shield(page);
      const fallback = page.locator("[data-testid=cover-fallback]");
      await fallback.waitFor();
      expect(await fallback.evaluate((e) => [getComputedStyle(e).backgroundColor, e.clientWidth, e.clientHeight])).toEqual(["rgb(0, 0, 0)", 1000, 600]);
      expect(await page.locator("[data-cover-mode]").count()).toBe(0);
      expect(await panel(page).textContent()).toBe("Press any key or click to unlock");
      await screenshot(page, "shield-cover-failed");
    });
  });

  it("drops an overlay that fails to draw and keeps the rest of the lock screen", async () => {
    const broken = locked(cover("solid_color"), (s) => {
      for (const content of Object.values(s.resolvedScreenCurtains)) content.metadata = { showAgentHud: true };
      (s.agentStatus as unknown as { recentLogs: null }).recentLogs = null;
    });
    await withPage("?view=shield", { fixture: bridge(broken), viewport: VIEWPORT }, async (page) => {
      await shield(page);
      expect(await panel(page).textContent()).toBe("Press any key or click to unlock");
      expect(await page.locator("[data-testid=overlay-layer]").innerHTML()).toBe("");
      expect(await page.locator("[data-cover-mode=solid_color]").count()).toBe(1);
    });
  });
});
