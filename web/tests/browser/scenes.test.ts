// The cover renderer and the shader scenes on chromium with software WebGL2.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { SCENES, SHADER_SCENE_IDS } from "../../src/scenes/catalogue";
import type { FullAppSnapshot } from "../../src/models/records";
import { PIXEL_BUDGET } from "../../src/scenes/frameLoop";
import { VISIBILITY_EVENT } from "../../src/scenes/pageVisibility";
import { shufflePick } from "../../src/scenes/shuffle";
import { emit } from "./fakeBridge";
import {
  brightestAbove,
  countWebGlDraws,
  coverSession,
  coverSnapshot,
  drawCount,
  screenStats,
  type CoverSetup,
} from "./sceneHarness";

const { withCover } = coverSession();

/** Keeps the last scene time a shader was given in window.__time. */
async function recordSceneTime(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const w = window as unknown as { __time: number };
    const times = new WeakSet<WebGLUniformLocation>();
    const locate = WebGL2RenderingContext.prototype.getUniformLocation;
    WebGL2RenderingContext.prototype.getUniformLocation = function (program, name) {
      const location = locate.call(this, program, name);
      if (location && name === "u_time") times.add(location);
      return location;
    };
    const set = WebGL2RenderingContext.prototype.uniform1f;
    WebGL2RenderingContext.prototype.uniform1f = function (location, value) {
      if (location && times.has(location)) w.__time = value;
      return set.call(this, location, value);
    };
  });
}

/** What the desktop framework tells a page whose window is hidden, covered or shown again. */
const setVisibility = (page: Page, state: string) =>
  page.evaluate(
    ([value, event]) => {
      (window as unknown as { __DESKAPP__: { visibility: string } }).__DESKAPP__.visibility = value;
      window.dispatchEvent(new Event(event));
    },
    [state, VISIBILITY_EVENT] as const,
  );

const sceneCanvas = (page: Page, id: string) => page.locator(`canvas[data-scene="${id}"]`);

/** Shows another cover on an open page, as a new snapshot would. */
async function showCover(page: Page, setup: CoverSetup) {
  await emit(page, "curtain://snapshot", coverSnapshot(setup));
}

describe("software WebGL2", () => {
  it("is available in headless chromium", async () => {
    await withCover({ mode: "pure_blackout" }, async (page) => {
      expect(await page.evaluate(() => document.createElement("canvas").getContext("webgl2") !== null)).toBe(true);
    });
  });
});

describe("frame loop", () => {
  it("keeps the canvas within the pixel budget on a large high-density viewport", async () => {
    await withCover(
      { mode: "shader_aurora" },
      async (page) => {
        const canvas = sceneCanvas(page, "shader_aurora");
        await canvas.waitFor();
        await expect.poll(() => canvas.evaluate((c: HTMLCanvasElement) => c.width)).toBeGreaterThan(300);
        const size = await canvas.evaluate((c: HTMLCanvasElement) => [c.width, c.height, c.clientWidth, c.clientHeight]);
        expect(size[0]! * size[1]!).toBeLessThanOrEqual(PIXEL_BUDGET);
        expect(size[0]! * size[1]!).toBeGreaterThan(0.99 * PIXEL_BUDGET);
        expect(size.slice(2)).toEqual([3000, 2000]);
      },
      { context: { viewport: { width: 3000, height: 2000 }, deviceScaleFactor: 2 } },
    );
  });

  it("draws a 45-per-second scene no more often than its cap, and its character form at 24", async () => {
    for (const [scenes, cap] of [[undefined, 45], [{ characters: { shader_aurora: true } }, 24]] as const) {
      await withCover(
        { mode: "shader_aurora", scenes },
        async (page) => {
          await page.locator("canvas[data-scene]").waitFor();
          await page.waitForTimeout(300);
          const before = await drawCount(page);
          const started = Date.now();
          await page.waitForTimeout(2000);
          const drawn = (await drawCount(page)) - before;
          const seconds = (Date.now() - started) / 1000;
          expect(drawn).toBeLessThanOrEqual(cap * seconds + 2);
          expect(drawn).toBeGreaterThan(cap * seconds * 0.4);
        },
        // Small, so software rendering keeps up with the display's 60 Hz.
        { beforeLoad: countWebGlDraws, context: { viewport: { width: 160, height: 100 } } },
      );
    }
  });

  it("shows one still picture under reduced motion", async () => {
    await withCover(
      { mode: "shader_aurora" },
      async (page) => {
        await sceneCanvas(page, "shader_aurora").waitFor();
        await page.waitForTimeout(300);
        const first = await page.screenshot();
        await page.waitForTimeout(1000);
        const second = await page.screenshot();
        expect(first.equals(second)).toBe(true);
      },
      { context: { reducedMotion: "reduce" } },
    );
  });

  it("moves without reduced motion", async () => {
    await withCover({ mode: "shader_aurora" }, async (page) => {
      await sceneCanvas(page, "shader_aurora").waitFor();
      await page.waitForTimeout(300);
      const first = await page.screenshot();
      await page.waitForTimeout(600);
      expect(first.equals(await page.screenshot())).toBe(false);
    });
  });

  it("leaves the first palette colour and the compiler's log when a shader does not compile", async () => {
    await withCover(
      { mode: "scene_lava" },
      async (page, logs) => {
        await sceneCanvas(page, "scene_lava").waitFor();
        await expect.poll(() => logs.some((line) => line.includes("did not compile"))).toBe(true);
        const stats = await screenStats(page);
        expect(stats.uniform).toBe(true);
        // "#1c0a38", the lava's first colour.
        for (const [got, want] of stats.sample.map((v, i) => [v, [0x1c, 0x0a, 0x38][i]!])) expect(Math.abs(got! - want)).toBeLessThanOrEqual(2);
      },
      {
        beforeLoad: (page) =>
          page.addInitScript(() => {
            const original = WebGL2RenderingContext.prototype.shaderSource;
            WebGL2RenderingContext.prototype.shaderSource = function (shader, source) {
              return original.call(this, shader, source.includes("fragColor") ? `${source}\nbroken(;` : source);
            };
          }),
      },
    );
  });

  it("falls back to black and logs when a scene throws", async () => {
    // Drapes would carry the lock screen's in-use line; the grid has no panel over it.
    await withCover(
      { mode: "shader_cyber_grid" },
      async (page, logs) => {
        await page.locator('[data-scene-failed="shader_cyber_grid"]').waitFor();
        expect(logs.some((line) => line.startsWith("The scene shader_cyber_grid failed:"))).toBe(true);
        const stats = await screenStats(page);
        expect([stats.uniform, stats.sample]).toEqual([true, [0, 0, 0]]);
      },
      {
        beforeLoad: (page) =>
          page.addInitScript(() => {
            WebGL2RenderingContext.prototype.drawArrays = () => {
              throw new Error("broken draw");
            };
          }),
      },
    );
  });

  it("restarts the scene after a lost context comes back, and stops and releases it when the cover changes", async () => {
    await withCover(
      { mode: "shader_aurora" },
      async (page) => {
        const canvas = sceneCanvas(page, "shader_aurora");
        await canvas.waitFor();
        await canvas.evaluate(async (c: HTMLCanvasElement) => {
          const lose = c.getContext("webgl2")!.getExtension("WEBGL_lose_context")!;
          lose.loseContext();
          await new Promise((done) => setTimeout(done, 200));
          lose.restoreContext();
        });
        await page.waitForTimeout(500);
        expect((await screenStats(page)).uniform).toBe(false);
        await canvas.evaluate((c: HTMLCanvasElement) => ((window as unknown as { __old: HTMLCanvasElement }).__old = c));
        await showCover(page, { mode: "solid_color" });
        await page.locator('[data-cover="solid_color"]').waitFor();
        const stopped = await drawCount(page);
        await page.waitForTimeout(400);
        expect(await drawCount(page)).toBe(stopped);
        // The old canvas gave its context back.
        expect(await page.evaluate(() => (window as unknown as { __old: HTMLCanvasElement }).__old.getContext("webgl2")?.isContextLost())).toBe(true);
      },
      { beforeLoad: countWebGlDraws },
    );
  });
  it("stops while its window is hidden or covered and goes on where it was", async () => {
    const sceneTime = (page: Page) => page.evaluate(() => (window as unknown as { __time: number }).__time);
    await withCover(
      { mode: "shader_aurora" },
      async (page) => {
        await sceneCanvas(page, "shader_aurora").waitFor();
        await page.waitForTimeout(300);
        for (const state of ["covered", "hidden"]) {
          await setVisibility(page, state);
          const draws = await drawCount(page);
          const pausedAt = await sceneTime(page);
          await page.waitForTimeout(700);
          expect(await drawCount(page), state).toBe(draws);
          await setVisibility(page, "visible");
          await expect.poll(() => drawCount(page)).toBeGreaterThan(draws);
          // The scene's clock stood still while nobody could see it.
          const resumedAt = await sceneTime(page);
          expect(resumedAt, state).toBeGreaterThanOrEqual(pausedAt);
          expect(resumedAt - pausedAt, state).toBeLessThan(0.5);
        }
      },
      { beforeLoad: (page) => Promise.all([countWebGlDraws(page), recordSceneTime(page)]), context: { viewport: { width: 160, height: 100 } } },
    );
  });

  it("keeps drawing under shields one can see through", async () => {
    await withCover(
      {
        mode: "shader_aurora",
        change: (snapshot) => {
          snapshot.lockState.isLocked = true;
          snapshot.lockState.lockedScreenIds = [snapshot.displays[0]!.hardwareId, "CLEAR"];
          snapshot.resolvedScreenCurtains.CLEAR = { ...snapshot.resolvedScreenCurtains[snapshot.displays[0]!.hardwareId]!, mode: "transparent_watch" };
        },
      },
      async (page) => {
        await sceneCanvas(page, "shader_aurora").waitFor();
        await setVisibility(page, "covered");
        const draws = await drawCount(page);
        await expect.poll(() => drawCount(page)).toBeGreaterThan(draws + 5);
      },
      { beforeLoad: countWebGlDraws, context: { viewport: { width: 160, height: 100 } } },
    );
  });
});

describe("cover renderer", () => {
  it("draws aurora for a mode nobody knows and for a photo without a picture", async () => {
    await withCover({ mode: "some_extension_mode" }, async (page) => {
      await sceneCanvas(page, "shader_aurora").waitFor();
      await page.waitForTimeout(200);
      expect((await screenStats(page)).uniform).toBe(false);
      await showCover(page, { mode: "custom_image" });
      await page.locator('[data-cover-mode="custom_image"] canvas[data-scene="shader_aurora"]').waitFor();
    });
  });

  it.each([
    ["pure_blackout", [0, 0, 0]],
    ["solid_color", [0x09, 0x0d, 0x16]],
  ] as const)("fills %s with one colour", async (mode, colour) => {
    await withCover({ mode, change: (s) => { for (const c of Object.values(s.resolvedScreenCurtains)) c.solidColorHex = ""; } }, async (page) => {
      await page.locator(`[data-cover-mode="${mode}"]`).waitFor();
      const stats = await screenStats(page);
      expect([stats.uniform, stats.sample]).toEqual([true, colour]);
    });
  });

  it("shows the view-only badge over a capped tint, and dots on frosted glass", async () => {
    await withCover(
      { mode: "transparent_watch", change: (s) => { for (const c of Object.values(s.resolvedScreenCurtains)) c.metadata = { transparentTintPct: 90 }; } },
      async (page) => {
        await page.getByText("This screen is locked. You can watch, but not use it.").waitFor();
        const background = await page.locator('[data-cover="transparent_watch"]').evaluate((e) => getComputedStyle(e).backgroundColor);
        expect(background).toBe("rgba(4, 8, 15, 0.75)");
        await showCover(page, { mode: "frosted_mask" });
        await page.locator('[data-cover="frosted_mask"]').waitFor();
        expect((await screenStats(page)).uniform).toBe(false);
      },
    );
  });

  it("picks the shuffle scene from the resolved cover's hardware id, an empty one too", async () => {
    const shuffle = { shuffleGroup: "all", shuffleMinutes: 60 } as const;
    const noHardwareId = (s: FullAppSnapshot) => {
      for (const content of Object.values(s.resolvedScreenCurtains)) content.screenHardwareId = "";
    };
    await withCover({ mode: "scene_shuffle", scenes: shuffle, change: noHardwareId }, async (page) => {
      const picks = [shufflePick("", Date.now(), shuffle).id];
      const shown = page.locator("[data-cover-mode=scene_shuffle] > [data-cover]");
      await shown.waitFor();
      picks.push(shufflePick("", Date.now(), shuffle).id);
      expect(picks).toContain(await shown.getAttribute("data-cover"));
    });
  });

  it("adds the clock overlay where the mode allows it", async () => {
    await withCover({ mode: "shader_silk", scenes: { showTime: true } }, async (page) => {
      await page.getByTestId("clock-overlay").waitFor();
      if (process.env.SCENE_SHOTS) await page.screenshot({ path: `${process.env.SCENE_SHOTS}/clock-over-drapes.png` });
      // An extension's mode drawn as the default scene is not a mode that allows it.
      for (const mode of ["scene_flip_clock", "scene_message", "pure_blackout", "some_extension_mode"]) {
        await showCover(page, { mode, scenes: { showTime: true } });
        await page.locator(`[data-cover-mode="${mode}"]`).waitFor();
        expect(await page.getByTestId("clock-overlay").count(), mode).toBe(0);
      }
      await showCover(page, { mode: "solid_color", scenes: { showTime: true, hour12: true } });
      await expect.poll(() => page.getByTestId("clock-overlay").innerText()).toMatch(/^\w+, \w+ \d+\n\d{1,2}:\d\d$/);
    });
  });
});

describe("shader scenes", () => {
  const cases = SCENES.filter((s) => SHADER_SCENE_IDS.includes(s.id)).flatMap((scene) =>
    scene.palettes.map((palette) => [scene.id, palette.id] as const),
  );

  it("compile and draw a frame that is not uniform, for every palette", async () => {
    await withCover({ mode: "pure_blackout" }, async (page, logs, errors) => {
      for (const [id, palette] of cases) {
        await showCover(page, { mode: id, scenes: { palettes: { [id]: palette } } });
        await sceneCanvas(page, id).waitFor();
        await page.waitForTimeout(250);
        const stats = await screenStats(page);
        expect(stats.uniform, `${id} ${palette}`).toBe(false);
        if (process.env.SCENE_SHOTS) await page.screenshot({ path: `${process.env.SCENE_SHOTS}/${id}-${palette}.png` });
      }
      expect(logs.filter((line) => line.includes("did not compile") || line.includes("failed"))).toEqual([]);
      expect(errors).toEqual([]);
    });
  }, 120_000);
});

describe("sea", () => {
  // The sun stands on an arc from 0.2 to 0.8 of the width, 0.38 + 0.43 sin(pi progress)
  // above the bottom; the moon takes the same arc over the ten night hours.
  it.each([
    ["now", 12, { x: 0.2 + 0.6 * (6.8 / 14), y: 1 - (0.38 + 0.43 * Math.sin((Math.PI * 6.8) / 14)) }],
    ["day", 3, { x: 0.2 + 0.6 * (5.3 / 14), y: 1 - (0.38 + 0.43 * Math.sin((Math.PI * 5.3) / 14)) }],
    ["night", 12, { x: 0.2 + 0.6 * 0.31, y: 1 - (0.38 + 0.43 * Math.sin(Math.PI * 0.31)) }],
  ])("with the palette %s at %s o'clock puts the sun or moon where the hour says", async (palette, hour, expected) => {
    await withCover(
      { mode: "scene_sea", scenes: { palettes: { scene_sea: palette } } },
      async (page) => {
        await sceneCanvas(page, "scene_sea").waitFor();
        await page.waitForTimeout(300);
        const at = await brightestAbove(page, 0.58);
        expect(Math.abs(at.x - expected.x), `x ${at.x}`).toBeLessThan(0.03);
        expect(Math.abs(at.y - expected.y), `y ${at.y}`).toBeLessThan(0.04);
      },
      {
        beforeLoad: (page) => page.clock.install({ time: new Date(2026, 5, 1, hour, 0, 0) }),
        context: { reducedMotion: "reduce" },
      },
    );
  });
});
