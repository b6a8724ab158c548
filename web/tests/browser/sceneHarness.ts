// A headless chromium with software WebGL2 (SwiftShader through ANGLE) for
// the scene tests, and helpers to open a shield showing a given cover.
import { chromium, type Browser, type BrowserContextOptions, type Page } from "playwright-core";
import { buildDemoSnapshot } from "../../src/ipc/demo";
import type { FullAppSnapshot } from "../../src/models/records";
import { addFakeBridge } from "./fakeBridge";
import { afterAll, beforeAll } from "vitest";
import { findChromium, serveDist } from "./harness";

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

export interface CoverOptions {
  context?: BrowserContextOptions;
  beforeLoad?: (page: Page) => Promise<unknown>;
}

/** One WebGL browser and one page server per test file, and covers opened on them. */
export function coverSession() {
  let origin = "";
  let browser: Browser;
  let stopServer: () => Promise<void>;

  beforeAll(async () => {
    const server = await serveDist();
    origin = server.origin;
    stopServer = server.close;
    browser = await launchWebGlBrowser();
  });

  afterAll(async () => {
    await browser?.close();
    await stopServer?.();
  });

  async function withCover(
    setup: CoverSetup,
    body: (page: Page, logs: string[], errors: string[]) => Promise<void>,
    options: CoverOptions = {},
  ): Promise<void> {
    const cover = await openCover(browser, origin, setup, options.context, options.beforeLoad);
    try {
      await body(cover.page, cover.logs, cover.errors);
    } finally {
      await cover.close();
    }
  }

  return { withCover };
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

export interface ScreenPixels {
  width: number;
  height: number;
  /** RGBA, row by row from the top left. */
  pixels: Uint8Array;
}

export type Clip = { x: number; y: number; width: number; height: number };

/** What the page shows, as pixels: a screenshot decoded in the page, optionally scaled to `size`. */
export async function screenPixels(page: Page, options: { clip?: Clip; size?: [number, number] } = {}): Promise<ScreenPixels> {
  const png = (await page.screenshot(options.clip ? { clip: options.clip } : {})).toString("base64");
  const decoded = await page.evaluate(
    async ([data, size]) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const [width, height] = size ?? [image.width, image.height];
      const canvas = document.createElement("canvas");
      canvas.width = width;
      canvas.height = height;
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      ctx.drawImage(image, 0, 0, width, height);
      const bytes = ctx.getImageData(0, 0, width, height).data;
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return { width, height, data: btoa(text) };
    },
    [png, options.size ?? null] as const,
  );
  return { width: decoded.width, height: decoded.height, pixels: new Uint8Array(Buffer.from(decoded.data, "base64")) };
}

/** Colours of what the page shows, sampled at 96 x 60. */
export async function screenStats(page: Page): Promise<PixelStats> {
  const { pixels } = await screenPixels(page, { size: [96, 60] });
  const colours = new Set<number>();
  const min = [255, 255, 255];
  const max = [0, 0, 0];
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
export async function litShare(page: Page, rgb: readonly number[], tolerance = 24, clip?: Clip): Promise<number> {
  const { pixels } = await screenPixels(page, { clip });
  let lit = 0;
  let all = 0;
  for (let i = 0; i < pixels.length; i += 4 * 7) {
    all++;
    const d = Math.max(...[0, 1, 2].map((c) => Math.abs(pixels[i + c]! - rgb[c]!)));
    if (d > tolerance) lit++;
  }
  return lit / all;
}

/** Runs of bright pixels along each sampled row: the most found on any row. */
export async function mostRunsOnARow(page: Page, threshold: number, minimumWidth: number): Promise<number> {
  const { width, height, pixels } = await screenPixels(page);
  let most = 0;
  for (let y = 0; y < height; y += 3) {
    let runs = 0;
    let run = 0;
    for (let x = 0; x <= width; x++) {
      const at = (y * width + x) * 4;
      const bright = x < width && Math.max(pixels[at]!, pixels[at + 1]!, pixels[at + 2]!) > threshold;
      if (bright) run++;
      else {
        if (run >= minimumWidth) runs++;
        run = 0;
      }
    }
    most = Math.max(most, runs);
  }
  return most;
}

/** Where the brightest part of the top `share` of the screen stands, as fractions of the width and height. */
export async function brightestAbove(page: Page, share: number): Promise<{ x: number; y: number }> {
  const { width, height, pixels } = await screenPixels(page);
  const end = Math.floor(height * share) * width * 4;
  const light = (i: number) => pixels[i]! + pixels[i + 1]! + pixels[i + 2]!;
  let most = 0;
  for (let i = 0; i < end; i += 4) most = Math.max(most, light(i));
  let [sx, sy, n] = [0, 0, 0];
  for (let i = 0; i < end; i += 4) {
    if (light(i) < most - 6) continue;
    sx += (i / 4) % width;
    sy += Math.floor(i / 4 / width);
    n++;
  }
  return { x: sx / n / width, y: sy / n / height };
}
