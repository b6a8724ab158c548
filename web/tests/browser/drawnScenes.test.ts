// The character scenes and the drawn canvas scenes: every palette draws, and
// the timing the scenes make visible, checked with the browser's clock.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { SCENES, SHADER_SCENE_IDS } from "../../src/scenes/catalogue";
import { emit } from "./fakeBridge";
import {
  coverSession,
  coverSnapshot,
  litShare,
  mostRunsOnARow,
  screenPixels,
  screenStats,
  type CoverSetup,
} from "./sceneHarness";

const { withCover } = coverSession();

const DRAWN = SCENES.filter((scene) => !SHADER_SCENE_IDS.includes(scene.id));
const canvasOf = (page: Page, id: string) => page.locator(`canvas[data-scene="${id}"]`);
const show = (page: Page, setup: CoverSetup) => emit(page, "curtain://snapshot", coverSnapshot(setup));

const problems = (logs: string[]) => logs.filter((line) => /failed|could not|No picture/.test(line));

describe("drawn scenes", () => {
  it("draw a frame that is not uniform at their poster time, for every palette", async () => {
    await withCover(
      { mode: "pure_blackout" },
      async (page, logs, errors) => {
        for (const scene of DRAWN) {
          for (const palette of scene.palettes) {
            await show(page, { mode: scene.id, scenes: { palettes: { [scene.id]: palette.id } } });
            await canvasOf(page, scene.id).waitFor();
            await page.waitForTimeout(120);
            expect((await screenStats(page)).uniform, `${scene.id} ${palette.id}`).toBe(false);
            if (process.env.SCENE_SHOTS) await page.screenshot({ path: `${process.env.SCENE_SHOTS}/${scene.id}-${palette.id}.png` });
          }
        }
        expect(problems(logs)).toEqual([]);
        expect(errors).toEqual([]);
      },
      { context: { reducedMotion: "reduce" } },
    );
  }, 120_000);

  it("keep drawing after a few seconds of running", async () => {
    await withCover({ mode: "pure_blackout" }, async (page, logs, errors) => {
      for (const scene of DRAWN) {
        await show(page, { mode: scene.id, scenes: { seconds: true } });
        await canvasOf(page, scene.id).waitFor();
        await page.waitForTimeout(1500);
        expect((await screenStats(page)).uniform, scene.id).toBe(false);
        expect(await page.locator("[data-scene-failed]").count(), scene.id).toBe(0);
      }
      expect(problems(logs)).toEqual([]);
      expect(errors).toEqual([]);
    });
  }, 120_000);

  it("run the character form of a canvas scene", async () => {
    await withCover({ mode: "scene_koi", scenes: { characters: { scene_koi: true } } }, async (page, logs) => {
      await canvasOf(page, "scene_koi+characters").waitFor();
      await page.waitForTimeout(400);
      expect((await screenStats(page)).uniform).toBe(false);
      expect(problems(logs)).toEqual([]);
    });
  });
});

describe("scene timing on the browser clock", () => {
  // The clock stands at 10:00:00 and moves only when the test moves it.
  const atTen = async (page: Page) => {
    await page.clock.install({ time: new Date(2026, 0, 1, 9, 59, 59) });
    await page.clock.pauseAt(new Date(2026, 0, 1, 10, 0, 0));
  };

  it("clears the pipes at the run boundary", async () => {
    // Poster time 30 s: 9 s later the run is at 39 s, 11 s later a new run is 1 s old.
    await withCover(
      { mode: "scene_ascii_pipes" },
      async (page) => {
        await canvasOf(page, "scene_ascii_pipes").waitFor();
        await page.clock.runFor(9_000);
        const late = await litShare(page, [5, 6, 10]);
        await page.clock.runFor(2_000);
        const fresh = await litShare(page, [5, 6, 10]);
        expect(late).toBeGreaterThan(0.1);
        expect(fresh).toBeLessThan(late / 5);
      },
      { beforeLoad: atTen },
    );
  });

  it("shows three flip cards with seconds and flips the minute card over 0.62 s", async () => {
    await withCover(
      { mode: "scene_flip_clock" },
      async (page) => {
        await canvasOf(page, "scene_flip_clock").waitFor();
        await page.clock.runFor(100);
        expect(await mostRunsOnARow(page, 24, 40)).toBe(2);
        await show(page, { mode: "scene_flip_clock", scenes: { seconds: true } });
        await page.clock.runFor(100);
        expect(await mostRunsOnARow(page, 24, 40)).toBe(3);
        await show(page, { mode: "scene_flip_clock" });
        // Up to 10:00:59.9, then through the minute change.
        await page.clock.runFor(59_700);
        const before = await page.screenshot();
        await page.clock.runFor(400);
        const flipping = await page.screenshot();
        // Redrawing ends a second after the flip began.
        await page.clock.runFor(1_200);
        const settled = await page.screenshot();
        await page.clock.runFor(500);
        expect(flipping.equals(before)).toBe(false);
        expect(flipping.equals(settled)).toBe(false);
        expect(settled.equals(await page.screenshot())).toBe(true);
      },
      // At this height the clock's slow drift stays clear of a whole-pixel
      // step while the flip settles, so a redraw would be the scene's own.
      { beforeLoad: atTen, context: { viewport: { width: 640, height: 386 } } },
    );
  });

  it("updates a clock once a second under reduced motion", async () => {
    await withCover(
      { mode: "scene_flip_clock", scenes: { seconds: true } },
      async (page) => {
        await canvasOf(page, "scene_flip_clock").waitFor();
        await page.clock.runFor(100);
        const first = await page.screenshot();
        await page.clock.runFor(400);
        expect(first.equals(await page.screenshot())).toBe(true);
        await page.clock.runFor(1_000);
        expect(first.equals(await page.screenshot())).toBe(false);
      },
      { beforeLoad: atTen, context: { reducedMotion: "reduce" } },
    );
  });

  it("puts the bouncing mark in a corner at 210 s and bursts confetti for 3.2 s", async () => {
    // Poster time 4 s.
    await withCover(
      { mode: "scene_bounce" },
      async (page) => {
        await canvasOf(page, "scene_bounce").waitFor();
        const background = [7, 8, 13];
        await page.clock.fastForward(205_800);
        await page.clock.runFor(100);
        // Only full colours count: the mark and the confetti, not its glow.
        const before = await litShare(page, background, 60);
        await page.clock.runFor(400);
        const { width, height } = page.viewportSize()!;
        const mark = 0.2 * Math.min(width, height);
        const corner = await litShare(page, background, 24, { x: 0, y: height - mark, width: mark, height: mark });
        const burst = await litShare(page, background, 60);
        await page.clock.runFor(3_500);
        const after = await litShare(page, background, 60);
        expect(corner).toBeGreaterThan(0.15);
        expect(burst).toBeGreaterThan(before * 1.4);
        expect(after).toBeLessThan(burst / 1.4);
      },
      { beforeLoad: atTen },
    );
  });

  it("shows the translated default on the message sign for a blank message", async () => {
    await withCover(
      { mode: "scene_message", scenes: { message: "   " } },
      async (page) => {
        await canvasOf(page, "scene_message").waitFor();
        const blank = await page.screenshot();
        await show(page, { mode: "scene_message", scenes: { message: "Back soon" } });
        await page.waitForTimeout(200);
        const english = await page.screenshot();
        await show(page, { mode: "scene_message", scenes: { message: "Away" } });
        await page.waitForTimeout(200);
        expect(blank.equals(english)).toBe(true);
        expect(blank.equals(await page.screenshot())).toBe(false);
      },
      { context: { viewport: { width: 1600, height: 400 }, reducedMotion: "reduce" } },
    );
  });

  it("draws a stored message far longer than the editor allows", async () => {
    await withCover({ mode: "scene_message", scenes: { message: "W".repeat(5000) } }, async (page, logs) => {
      await canvasOf(page, "scene_message").waitFor();
      await page.waitForTimeout(300);
      expect(await page.locator("[data-scene-failed]").count()).toBe(0);
      expect(problems(logs)).toEqual([]);
      // A blank sign lights nothing; a lit one about 1% of the sampled
      // pixels, less where the sample grid falls between the dots.
      expect(await litShare(page, [10, 8, 6], 60)).toBeGreaterThan(0.004);
    });
  });

  it("scrolls a 60-character message left at 24 dots a second", async () => {
    // Lit dots per screen column in the text's band (dot rows 22 to 61).
    const profile = async (page: Page) => {
      const { width, height, pixels } = await screenPixels(page);
      const counts = new Array<number>(width).fill(0);
      for (let y = Math.ceil((22 / 84) * height); y < (62 / 84) * height; y++) {
        for (let x = 0; x < width; x++) {
          const at = (y * width + x) * 4;
          if (Math.max(pixels[at]!, pixels[at + 1]!, pixels[at + 2]!) > 120) counts[x]!++;
        }
      }
      return counts;
    };
    const mismatch = (a: number[], b: number[], shift: number) => {
      let sum = 0;
      for (let x = 0; x + shift < a.length; x++) sum += Math.abs(a[x + shift]! - b[x]!);
      return sum / (a.length - shift);
    };
    const message = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 012345";
    expect(message).toHaveLength(60);
    await withCover(
      { mode: "scene_message", scenes: { message } },
      async (page) => {
        await canvasOf(page, "scene_message").waitFor();
        await page.clock.runFor(100);
        const first = await profile(page);
        await page.clock.runFor(2_000);
        const later = await profile(page);
        // 48 dots in 2 s, a dot being 400 / 84 px; give or take a frame at 20 a second.
        const dot = 400 / 84;
        let best = Infinity;
        for (let shift = Math.floor(46 * dot); shift <= Math.ceil(50 * dot); shift++) best = Math.min(best, mismatch(first, later, shift));
        expect(best).toBeLessThan(mismatch(first, later, 0) / 3);
      },
      { beforeLoad: atTen, context: { viewport: { width: 640, height: 400 } } },
    );
  });
});
