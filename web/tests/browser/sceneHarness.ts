// A headless chromium with software WebGL2 (SwiftShader through ANGLE) for
// the scene tests, and helpers to open a shield showing a given cover.
import { chromium, type Browser, type BrowserContextOptions, type Page } from "playwright-core";
import { buildDemoSnapshot } from "../../src/ipc/demo";
import type { FullAppSnapshot } from "../../src/models/records";
import { addFakeBridge } from "./fakeBridge";
import { findChromium } from "./harness";

// 2D canvases are drawn on the CPU: SwiftShader is far slower at them.
export const WEBGL_ARGS = [
  "--use-angle=swiftshader",
  "--enable-unsafe-swiftshader",
  "--disable-accelerated-2d-canvas",
  "--no-first-run",
  "--disable-sync",
];

export async function launchWebGlBrowser(): Promise<Browser> {
  return chromium.launch({ executablePath: findChromium(), headless: true, args: WEBGL_ARGS });
}

export interface CoverSetup {
  mode: string;
  scenes?: Record<string, unknown>;
  change?: (snapshot: FullAppSnapshot) => void;
}

/** A demo snapshot whose first display shows `mode` with the given "core.scenes" record. */
export function coverSnapshot({ mode, scenes, change }: CoverSetup): FullAppSnapshot {
  const snapshot = buildDemoSnapshot(1, Date.now());
  const hardwareId = snapshot.displays[0]!.hardwareId;
  snapshot.resolvedScreenCurtains[hardwareId]!.mode = mode;
  // With a password set and nothing typed, the lock screen shows no panel over the cover.
  snapshot.passwordSet = true;
  if (scenes) snapshot.settings.extensions = { ...snapshot.settings.extensions, "core.scenes": scenes };
  change?.(snapshot);
  return snapshot;
}

/** Opens the shield view of the first display in a fresh context. */
export async function openCover(
  browser: Browser,
  origin: string,
  setup: CoverSetup,
  contextOptions: BrowserContextOptions = {},
  beforeLoad?: (page: Page) => Promise<unknown>,
): Promise<{ page: Page; errors: string[]; logs: string[]; close: () => Promise<void> }> {
  const context = await browser.newContext({ viewport: { width: 640, height: 400 }, ...contextOptions });
  const page = await context.newPage();
  const errors: string[] = [];
  const logs: string[] = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => logs.push(message.text()));
  const snapshot = coverSnapshot(setup);
  await addFakeBridge(page, { get_snapshot: { reply: snapshot } });
  await beforeLoad?.(page);
  await page.goto(`${origin}/index.html?view=shield&hwId=${encodeURIComponent(snapshot.displays[0]!.hardwareId)}`);
  return { page, errors, logs, close: () => context.close() };
}

/** Distinct colours and the first pixel of a canvas, read through a 2D copy. */
export async function canvasStats(page: Page, selector = "canvas"): Promise<{ distinct: number; first: number[] }> {
  return page.evaluate((sel) => {
    const source = document.querySelector(sel) as HTMLCanvasElement;
    const copy = document.createElement("canvas");
    copy.width = 64;
    copy.height = 40;
    const ctx = copy.getContext("2d", { willReadFrequently: true })!;
    ctx.drawImage(source, 0, 0, 64, 40);
    const data = ctx.getImageData(0, 0, 64, 40).data;
    const colours = new Set<number>();
    for (let i = 0; i < data.length; i += 4) colours.add((data[i]! << 16) | (data[i + 1]! << 8) | data[i + 2]!);
    return { distinct: colours.size, first: [data[0]!, data[1]!, data[2]!] };
  }, selector);
}

export interface PixelStats {
  distinct: number;
  /** Colour at the centre-left, as [r, g, b]. */
  sample: number[];
  /** The same colour everywhere within a tolerance. */
  uniform: boolean;
}

/** Colours of what the page shows, from a screenshot decoded in the page. */
export async function screenStats(page: Page): Promise<PixelStats> {
  const png = (await page.screenshot()).toString("base64");
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = 96;
    canvas.height = 60;
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    ctx.drawImage(image, 0, 0, 96, 60);
    const pixels = ctx.getImageData(0, 0, 96, 60).data;
    const colours = new Set<number>();
    let min = [255, 255, 255];
    let max = [0, 0, 0];
    for (let i = 0; i < pixels.length; i += 4) {
      colours.add((pixels[i]! << 16) | (pixels[i + 1]! << 8) | pixels[i + 2]!);
      for (let c = 0; c < 3; c++) {
        min[c] = Math.min(min[c]!, pixels[i + c]!);
        max[c] = Math.max(max[c]!, pixels[i + c]!);
      }
    }
    const at = (30 * 96 + 10) * 4;
    const spread = Math.max(max[0]! - min[0]!, max[1]! - min[1]!, max[2]! - min[2]!);
    return { distinct: colours.size, sample: [pixels[at]!, pixels[at + 1]!, pixels[at + 2]!], uniform: spread <= 6 };
  }, png);
}

/** Counts WebGL draw calls (window.__draws) from before the page loads. */
export async function countWebGlDraws(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const w = window as unknown as { __draws: number };
    w.__draws = 0;
    const original = WebGL2RenderingContext.prototype.drawArrays;
    WebGL2RenderingContext.prototype.drawArrays = function (...args: Parameters<typeof original>) {
      w.__draws++;
      return original.apply(this, args);
    };
  });
}

export const drawCount = (page: Page) => page.evaluate(() => (window as unknown as { __draws: number }).__draws);

/** Share of the screen (sampled) whose colour is further than `tolerance` from `rgb`. */
export async function litShare(page: Page, rgb: readonly number[], tolerance = 24, clip?: { x: number; y: number; width: number; height: number }): Promise<number> {
  const png = (await page.screenshot(clip ? { clip } : {})).toString("base64");
  return page.evaluate(
    async ([data, colour, limit]) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      ctx.drawImage(image, 0, 0);
      const pixels = ctx.getImageData(0, 0, image.width, image.height).data;
      let lit = 0;
      let all = 0;
      for (let i = 0; i < pixels.length; i += 4 * 7) {
        all++;
        const d = Math.max(...[0, 1, 2].map((c) => Math.abs(pixels[i + c]! - (colour as number[])[c]!)));
        if (d > (limit as number)) lit++;
      }
      return lit / all;
    },
    [png, rgb, tolerance] as const,
  );
}

/** Runs of bright pixels along each sampled row: the most found on any row. */
export async function mostRunsOnARow(page: Page, threshold: number, minimumWidth: number): Promise<number> {
  const png = (await page.screenshot()).toString("base64");
  return page.evaluate(
    async ([data, limit, width]) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      ctx.drawImage(image, 0, 0);
      const pixels = ctx.getImageData(0, 0, image.width, image.height).data;
      let most = 0;
      for (let y = 0; y < image.height; y += 3) {
        let runs = 0;
        let run = 0;
        for (let x = 0; x <= image.width; x++) {
          const at = (y * image.width + x) * 4;
          const bright = x < image.width && Math.max(pixels[at]!, pixels[at + 1]!, pixels[at + 2]!) > (limit as number);
          if (bright) run++;
          else {
            if (run >= (width as number)) runs++;
            run = 0;
          }
        }
        most = Math.max(most, runs);
      }
      return most;
    },
    [png, threshold, minimumWidth] as const,
  );
}
