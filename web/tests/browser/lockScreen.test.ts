import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { buildDemoSnapshot } from "../../src/ipc/demo";
import { SCENES } from "../../src/scenes/catalogue";
import type { CurtainSettings, FullAppSnapshot } from "../../src/models/records";
import { emit, listenerCount, recordedCalls, release } from "./fakeBridge";
import { changePreferredLanguages } from "./harness";
import { browserSession } from "./session";

const { withPage } = browserSession();
const NOW = Date.now();

function snapshot(externals: number, change: (s: FullAppSnapshot) => void = () => {}): FullAppSnapshot {
  const s = buildDemoSnapshot(externals, NOW);
  change(s);
  return s;
}

const saved = async (page: Page) =>
  (await recordedCalls(page)).filter((c) => c.command === "save_settings").map((c) => (c.args as { settings: CurtainSettings }).settings);
const overrides = (s: CurtainSettings) =>
  ((s.extensions["apex.differential_curtains"] ?? { screenOverrides: {} }) as { screenOverrides: Record<string, { mode: string }> }).screenOverrides;
const tile = (page: Page, mode: string) => page.locator(`.curtain-choice[data-mode=${mode}]`);
// Saves answer with the settings they carry; `hold` keeps each save's answer until released.
const echo = (s: FullAppSnapshot, hold = false) => ({ get_snapshot: { reply: s }, save_settings: { reply: s, echoSettings: true, hold } });

describe("hero", () => {
  it("shows the chip and a map of six displays with their status", async () => {
    const six = snapshot(5, (s) => {
      s.lockState.isLocked = true;
      s.lockState.lockedScreenIds = ["MOCK-EXTERNAL-2"];
      s.lockState.lockedAtMs = NOW - 65_000;
    });
    await withPage("", { fixture: { get_snapshot: { reply: six } } }, async (page) => {
      await page.locator("[data-testid=hero-chip]").waitFor();
      expect(await page.locator("[data-testid=hero-chip]").textContent()).toBe("Locked");
      const labels = await page.locator(".curtain-map-screen").evaluateAll((all) => all.map((b) => b.getAttribute("aria-label")));
      expect(labels).toHaveLength(6);
      expect(labels[2]).toBe("External Display 2, Locked");
      expect(labels.filter((l) => l!.endsWith("Not locked"))).toHaveLength(5);
      expect(await page.locator(".curtain-map-lock").count()).toBe(1);
      // A display locked alone: the title names only it.
      expect(await page.locator(".lock-unlock-title").textContent()).toBe("Locked: External Display 2");
      expect(await page.locator(".lock-unlock-subtitle").textContent()).toMatch(/^Locked for 1 minute$/);
      expect(await page.locator(".lock-hero-actions").count()).toBe(0);
    });
  });

  it("has no map for one display and counts the screens while unlocked", async () => {
    await withPage("", { fixture: { get_snapshot: { reply: snapshot(0) } } }, async (page) => {
      await page.locator("[data-testid=hero-chip]").waitFor();
      expect(await page.locator("[data-testid=hero-chip]").textContent()).toBe("Not locked · 1 screen connected");
      expect(await page.locator(".curtain-map").count()).toBe(0);
      expect(await page.locator("[data-testid=per-display]").count()).toBe(0);
      expect(await page.locator(".lock-hero h1").textContent()).toBe("Aurora");
    });
  });

  it("locks, previews, and keeps the Lock button off while input capture is not ready", async () => {
    const notReady = snapshot(0, (s) => (s.capabilities.ghostPassReady = false));
    await withPage("", { fixture: { get_snapshot: { reply: notReady } } }, async (page) => {
      const lock = page.locator(".lock-hero .is-primary");
      await lock.waitFor();
      expect(await lock.textContent()).toBe("Lock all screensCtrl+Shift+L");
      expect(await lock.isDisabled()).toBe(true);
      await page.getByRole("button", { name: "Preview for 15 s" }).click();
      await expect
        .poll(async () => (await recordedCalls(page)).filter((c) => c.command === "lock_screens").map((c) => c.args))
        .toEqual([{ previewSeconds: 15, targetScreenIds: null }]);
    });
  });
});

describe("appearance per display", () => {
  it("writes the selected external display's override and leaves the defaults", async () => {
    const three = snapshot(2);
    await withPage("", { fixture: echo(three) }, async (page) => {
      await page.getByRole("button", { name: "External Display 1, Not locked" }).click();
      await expect.poll(() => page.locator("[data-testid=per-display] .settings-row-title").textContent()).toBe("External Display 1");
      await tile(page, "scene_koi").click();
      await expect.poll(async () => (await saved(page)).length).toBe(1);
      const [first] = await saved(page);
      expect(first!.defaultMode).toBe("shader_aurora");
      expect(Object.keys(overrides(first!))).toEqual(["MOCK-EXTERNAL-1"]);
      expect(overrides(first!)["MOCK-EXTERNAL-1"]!.mode).toBe("scene_koi");
      await expect.poll(() => page.locator(".lock-hero h1").textContent()).toBe("Koi");

      await page.getByRole("button", { name: "Use on all screens" }).click();
      await expect.poll(async () => (await saved(page)).length).toBe(2);
      const all = (await saved(page))[1]!;
      expect(all.defaultMode).toBe("scene_koi");
      expect(overrides(all)["MOCK-EXTERNAL-1"]!.mode).toBe("scene_koi");
    });
  });

  it("with one display still writes an override", async () => {
    await withPage("", { fixture: echo(snapshot(0)) }, async (page) => {
      await tile(page, "pure_blackout").click();
      await expect.poll(async () => (await saved(page)).length).toBe(1);
      const [first] = await saved(page);
      expect(first!.defaultMode).toBe("shader_aurora");
      expect(overrides(first!)["MOCK-BUILTIN-UUID"]!.mode).toBe("pure_blackout");
    });
  });

  it("locks one screen only", async () => {
    await withPage("", { fixture: echo(snapshot(1)) }, async (page) => {
      await page.getByRole("button", { name: "External Display 1, Not locked" }).click();
      await page.getByRole("button", { name: "Lock this screen only" }).click();
      await expect
        .poll(async () => (await recordedCalls(page)).filter((c) => c.command === "lock_screens").map((c) => c.args))
        .toEqual([{ previewSeconds: null, targetScreenIds: ["MOCK-EXTERNAL-1"] }]);
    });
  });
});

describe("gallery", () => {
  it("filters by group and counts every cover in the footer", async () => {
    await withPage("", {}, async (page) => {
      const filter = page.getByRole("tablist", { name: "Lock screen image" }).getByRole("tab");
      await filter.first().waitFor();
      expect(await filter.allTextContents()).toEqual(["Everything", "Scenery", "Motion", "Clocks", "Fun", "Disguises", "Basic"]);
      expect(await page.locator(".curtain-choice").count()).toBe(33);
      expect(await page.getByText("Rest the pointer on a picture to play it. 33 in all.").count()).toBe(1);
      await filter.nth(3).click();
      await expect.poll(() => page.locator(".curtain-choice .curtain-choice-name").allTextContents()).toEqual(["Flip clock", "Particle clock"]);
    });
  });

  it("plays a scene only after the pointer rests on it, and never a plain cover", async () => {
    await withPage("", {}, async (page) => {
      const live = page.locator(".curtain-choice-live");
      await tile(page, "scene_sea").hover();
      await page.waitForTimeout(120);
      expect(await live.count()).toBe(0);
      await expect.poll(() => live.count()).toBe(1);
      await page.mouse.move(0, 0);
      await expect.poll(() => live.count()).toBe(0);
      for (const mode of ["custom_image", "solid_color", "scene_shuffle"]) {
        await tile(page, mode).hover();
        await page.waitForTimeout(400);
        expect(await live.count(), mode).toBe(0);
      }
    });
  });

  it("draws posters for the scenes after the tiles show", async () => {
    await withPage("", {}, async (page) => {
      const picture = tile(page, "scene_mountains").locator(".curtain-choice-picture");
      await expect.poll(() => picture.evaluate((e) => getComputedStyle(e).backgroundImage.startsWith('url("data:image/jpeg'))).toBe(true);
    });
  });

  it("keeps the scene posters through a language change", async () => {
    // Every scene but the message, whose picture holds the translated default text.
    const scenes = SCENES.map((scene) => scene.id).filter((id) => id !== "scene_message");
    await withPage("", {}, async (page) => {
      const flat = () =>
        page.evaluate(
          (ids) => ids.filter((id) => !getComputedStyle(document.querySelector(`.curtain-choice[data-mode=${id}] .curtain-choice-picture`)!).backgroundImage.startsWith("url(")),
          scenes,
        );
      await expect.poll(flat, { timeout: 15_000 }).toEqual([]);
      await changePreferredLanguages(page, ["zh-CN"]);
      await expect.poll(() => tile(page, "scene_sea").locator(".curtain-choice-name").textContent()).toBe("大海");
      for (let sample = 0; sample < 5; sample++) {
        expect(await flat(), `sample ${sample}`).toEqual([]);
        await page.waitForTimeout(100);
      }
    });
  });
});

describe("cover options", () => {
  const rows = (page: Page) => page.locator("[data-testid=cover-settings] .settings-card > *").evaluateAll((all) =>
    all.map((row) => (row.querySelector(".settings-row-title")?.textContent ?? "")).filter(Boolean),
  );
  const modeSnapshot = (mode: string) => snapshot(0, (s) => (s.settings.defaultMode = mode));

  it.each([
    ["scene_sea", ["Style", "Draw with characters", "Show time and date"]],
    ["shader_cyber_grid", ["Draw with characters", "Show time and date"]],
    ["scene_ascii_donut", ["Style", "Show time and date"]],
    ["scene_flip_clock", ["Style", "Draw with characters", "24-hour time", "Show seconds"]],
    ["scene_message", ["Style", "Message", "Draw with characters"]],
    ["scene_shuffle", ["Play", "Change every", "Show time and date", "24-hour time"]],
    ["solid_color", ["Color", "Show time and date"]],
    ["custom_image", ["Photo", "Show time and date"]],
    ["transparent_watch", ["Dimming"]],
    ["decoy_win_bsod", []],
  ])("%s offers %j", async (mode, expected) => {
    await withPage("", { fixture: { get_snapshot: { reply: modeSnapshot(mode) } } }, async (page) => {
      await page.locator("[data-testid=cover-settings]").waitFor();
      expect(await rows(page)).toEqual(expected);
    });
  });

  it("keeps two quick Style and character edits made for two displays' scenes", async () => {
    const two = snapshot(1, (s) => {
      s.settings.defaultMode = "scene_sea";
      s.settings.extensions["apex.differential_curtains"] = {
        showAgentHudOnDefault: true,
        screenOverrides: {
          "MOCK-EXTERNAL-1": {
            hardwareId: "MOCK-EXTERNAL-1", screenName: "External Display 1", enabledCustomAppearance: true, showAgentHud: true,
            mode: "scene_rain", imageFit: "cover",
          },
        },
      };
    });
    // Every save waits until released, so each edit is made before the one before it returns.
    const fixture = echo(two, true);
    await withPage("", { fixture }, async (page) => {
      const options = page.locator("[data-testid=cover-settings]");
      await options.getByRole("radio", { name: "Dawn" }).click();
      await options.getByRole("switch", { name: "Draw with characters" }).click();
      await page.getByRole("button", { name: "External Display 1, Not locked" }).click();
      await options.getByRole("radio", { name: "Neon" }).click();
      await options.getByRole("switch", { name: "Draw with characters" }).click();
      for (let n = 1; n <= 4; n++) {
        await expect.poll(async () => (await saved(page)).length).toBe(n);
        await release(page, "save_settings");
      }
      const scenes = (await saved(page))[3]!.extensions["core.scenes"];
      expect(scenes).toMatchObject({
        palettes: { scene_sea: "dawn", scene_rain: "neon" },
        characters: { scene_sea: true, scene_rain: true },
      });
    });
  });

  it("cuts the message to 60 characters and saves it once typing stops", async () => {
    await withPage("", { fixture: echo(modeSnapshot("scene_message")) }, async (page) => {
      const field = page.locator("[data-testid=scene-message]");
      await field.fill("x".repeat(70));
      expect(await field.inputValue()).toHaveLength(60);
      await expect.poll(async () => (await saved(page)).length).toBe(1);
      await page.waitForTimeout(400);
      const all = await saved(page);
      expect(all).toHaveLength(1);
      expect((all[0]!.extensions["core.scenes"] as { message: string }).message).toBe("x".repeat(60));
    });
  });

  // Each control shows the hand's value at once and the saved one again once the backend refuses it.
  const refusable: Array<[string, string, (page: Page) => Promise<void>, (page: Page) => Promise<string | null>, string, string]> = [
    [
      "dimming",
      "transparent_watch",
      (page) => page.getByRole("slider", { name: "Dimming" }).press("ArrowRight"),
      (page) => page.locator("[data-testid=dimming] output").textContent(),
      "5%",
      "0%",
    ],
    [
      "colour",
      "solid_color",
      (page) => page.locator("input.curtain-color").fill("#ff0000"),
      (page) => page.locator("input.curtain-color").inputValue(),
      "#ff0000",
      "#090d16",
    ],
    [
      "message",
      "scene_message",
      (page) => page.locator("[data-testid=scene-message]").fill("Back at five"),
      (page) => page.locator("[data-testid=scene-message]").inputValue(),
      "Back at five",
      "",
    ],
  ];
  it.each(refusable)("snaps the %s back to the saved value when the save is refused", async (_name, mode, move, shown, moved, kept) => {
    const fixture = { get_snapshot: { reply: modeSnapshot(mode) }, save_settings: { reject: { key: "backend:settings.locked" } } };
    await withPage("", { fixture }, async (page) => {
      await page.locator("[data-testid=cover-settings]").waitFor();
      await move(page);
      expect(await shown(page)).toBe(moved);
      await expect.poll(async () => (await saved(page)).length).toBe(1);
      await expect.poll(() => shown(page)).toBe(kept);
      expect(await page.locator("[data-testid=save-error]").count()).toBe(1);
    });
  });

  it("keeps a value moved during a save until the last save comes back", async () => {
    const fixture = echo(modeSnapshot("transparent_watch"), true);
    await withPage("", { fixture }, async (page) => {
      const slider = page.getByRole("slider", { name: "Dimming" });
      const shown = page.locator("[data-testid=dimming] output");
      await slider.press("ArrowRight");
      await expect.poll(async () => (await saved(page)).length).toBe(1);
      await slider.press("ArrowRight");
      await page.waitForTimeout(400);
      // The first save's reply (5%) arrives while the second (10%) is still out.
      await release(page, "save_settings");
      await expect.poll(async () => (await saved(page)).length).toBe(2);
      expect(await shown.textContent()).toBe("10%");
      await release(page, "save_settings");
      expect((await saved(page)).map((s) => s.defaultTransparentTintPct)).toEqual([5, 10]);
      await page.waitForTimeout(100);
      expect(await shown.textContent()).toBe("10%");
    });
  });

  it("shows the photo error for a file that is not an image and saves nothing", async () => {
    await withPage("", { fixture: echo(modeSnapshot("custom_image")) }, async (page) => {
      await page.locator("[data-testid=photo-picker]").setInputFiles({ name: "notes.png", mimeType: "image/png", buffer: Buffer.from("not a picture") });
      await expect.poll(() => page.getByText("Couldn’t read the photo. Choose another one.").count()).toBe(1);
      expect(await saved(page)).toEqual([]);
    });
  });
});

describe("unlock panel", () => {
  const locked = (change: (s: FullAppSnapshot) => void) =>
    snapshot(1, (s) => {
      s.lockState.isLocked = true;
      s.lockState.lockedScreenIds = s.displays.map((d) => d.hardwareId);
      s.lockState.lockedAtMs = NOW;
      s.passwordSet = true;
      change(s);
    });

  it("counts a preview down and shows Previewing", async () => {
    const preview = locked((s) => (s.lockState.previewAutoUnlockAtMs = Date.now() + 30_000));
    await withPage("", { fixture: { get_snapshot: { reply: preview } } }, async (page) => {
      const subtitle = page.locator(".lock-unlock-subtitle");
      await subtitle.waitFor();
      const first = Number((await subtitle.textContent())!.match(/\d+/)![0]);
      expect(first).toBeGreaterThan(9);
      // The ticker runs every 500 ms; a loaded machine may take a few ticks.
      await expect.poll(async () => Number((await subtitle.textContent())!.match(/\d+/)![0]), { timeout: 5_000 }).toBeLessThan(first);
      expect(await page.locator(".lock-unlock .settings-pill").textContent()).toBe("Previewing");
      expect(await page.locator(".lock-unlock-title").textContent()).toBe("All screens are locked");
    });
  });

  it("puts the countdown before the last error, and the last error before its own", async () => {
    const waiting = locked((s) => {
      s.lockState.authRetryAtMs = Date.now() + 3_000;
      s.lockState.lastAuthError = { key: "backend:password.wrong" };
    });
    const fixture = { get_snapshot: { reply: waiting }, verify_password_unlock: { reject: { key: "backend:unlock.recoveryWrong" } } };
    await withPage("", { fixture }, async (page) => {
      const panel = page.locator("[data-testid=unlock-panel]");
      const field = panel.getByRole("textbox", { name: "Password" });
      await expect.poll(() => panel.getByRole("alert").textContent()).toMatch(/^Too many attempts\. Try again in [1-3] seconds?\.$/);
      expect(await field.isDisabled()).toBe(true);
      await expect.poll(() => panel.getByRole("alert").textContent(), { timeout: 6_000 }).toBe("Incorrect password");
      expect(await field.isDisabled()).toBe(false);

      await expect.poll(() => listenerCount(page, "curtain://snapshot")).toBe(1);
      await emit(page, "curtain://snapshot", locked(() => {}));
      await field.fill("secret");
      await panel.getByRole("button", { name: "Unlock" }).click();
      await expect.poll(() => panel.getByRole("alert").textContent()).toBe("Incorrect recovery code");
      expect(await field.inputValue()).toBe("");
      const sent = (await recordedCalls(page)).filter((c) => c.command === "verify_password_unlock").map((c) => c.args);
      expect(sent).toEqual([{ password: "secret" }]);
    });
  });

  it("without a password offers only Unlock, which asks the backend", async () => {
    const open = locked((s) => (s.passwordSet = false));
    await withPage("", { fixture: { get_snapshot: { reply: open } } }, async (page) => {
      const panel = page.locator("[data-testid=unlock-panel]");
      await panel.waitFor();
      expect(await panel.getByRole("textbox").count()).toBe(0);
      expect(await panel.getByRole("button", { name: "Touch ID" }).count()).toBe(0);
      await panel.getByRole("button", { name: "Unlock" }).click();
      await expect
        .poll(async () => (await recordedCalls(page)).filter((c) => c.command === "verify_password_unlock").map((c) => c.args))
        .toEqual([{ password: "" }]);
    });
  });
});

describe("banners", () => {
  it("shows the last session with its summary, opens History, and the shortcut problem opens General", async () => {
    const after = snapshot(0, (s) => {
      s.shortcutError = { key: "backend:shortcut.inUse" };
      s.lockState.lastCompletedSession = {
        startedAtMs: NOW - 3_600_000,
        endedAtMs: NOW - 3_600_000 + 42 * 60_000,
        physicalKeyPressesBlocked: 14,
        physicalMouseClicksBlocked: 0,
        physicalMouseMovesBlocked: 3,
        failedUnlockAttempts: 2,
        displayUnplugEvents: 0,
        agentSyntheticEventsPassed: 0,
        events: [],
      };
    });
    await withPage("", { fixture: { get_snapshot: { reply: after }, dismiss_completed_session: { reply: snapshot(0, (s) => (s.shortcutError = after.shortcutError)) } } }, async (page) => {
      const banner = page.locator("[data-testid=last-session]");
      await banner.waitFor();
      expect(await banner.getAttribute("class")).toContain("is-warning");
      expect(await banner.locator(".settings-notice-text").textContent()).toBe(
        "Last locked for 42 minutes: 2 failed unlocks, 14 keys blocked.",
      );
      expect(await page.locator("[data-testid=shortcut-problem] .settings-row-subtitle").textContent()).toBe(
        "This shortcut can’t be used. It may already be in use. Choose another one",
      );
      await banner.getByRole("button", { name: "Close" }).click();
      await expect.poll(() => banner.count()).toBe(0);
      await page.getByRole("button", { name: "Change" }).click();
      await expect.poll(() => page.locator("[data-view=main]").getAttribute("data-page")).toBe("general");
    });
  });
});
