// Median frame time of scenes at 1512 x 982 in headless chromium with
// software WebGL2: the time of each animation-frame callback that drew,
// with WebGL and 2D work finished inside it (a one-pixel read after each).
import { it } from "vitest";
import { SCENES } from "../../src/scenes/catalogue";
import { serveDist } from "../browser/harness";
import { launchWebGlBrowser, openCover } from "../browser/sceneHarness";

const SECONDS = Number(process.env.BENCH_SECONDS ?? 4);
const WANTED = (process.env.BENCH_SCENES ?? "").split(",").filter(Boolean);
const DEFAULT = [
  "shader_aurora", "shader_silk", "shader_cyber_grid", "scene_black_hole", "scene_lava",
  "scene_mountains", "scene_rain", "scene_sea", "scene_ink", "scene_particle_clock", "scene_koi",
];

function instrument() {
  const w = window as unknown as { __frames: number[]; __drew: boolean; __last2d: CanvasRenderingContext2D | null };
  w.__last2d = null;
  w.__frames = [];
  w.__drew = false;
  const gl = WebGL2RenderingContext.prototype;
  const drawArrays = gl.drawArrays;
  const pixel = new Uint8Array(4);
  gl.drawArrays = function (...args: Parameters<typeof drawArrays>) {
    drawArrays.apply(this, args);
    this.readPixels(0, 0, 1, 1, this.RGBA, this.UNSIGNED_BYTE, pixel);
    w.__drew = true;
  };
  const c2d = CanvasRenderingContext2D.prototype;
  for (const name of ["fillRect", "drawImage", "fillText"] as const) {
    const original = c2d[name] as (...a: unknown[]) => void;
    (c2d as unknown as Record<string, unknown>)[name] = function (this: CanvasRenderingContext2D, ...a: unknown[]) {
      w.__drew = true;
      if (this.canvas.isConnected) w.__last2d = this;
      return original.apply(this, a);
    };
  }
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) =>
    request((time) => {
      w.__drew = false;
      const started = performance.now();
      callback(time);
      // A one-pixel read makes the 2D drawing happen inside the measured time.
      w.__last2d?.getImageData(0, 0, 1, 1);
      w.__last2d = null;
      if (w.__drew) w.__frames.push(performance.now() - started);
    });
}

it("measures scene frame times", async () => {
  const server = await serveDist();
  const browser = await launchWebGlBrowser();
  const rows: string[] = [];
  try {
    for (const id of WANTED.length ? WANTED : DEFAULT) {
      const scene = SCENES.find((s) => s.id === id)!;
      const cover = await openCover(browser, server.origin, { mode: id }, { viewport: { width: 1512, height: 982 } }, (page) =>
        page.addInitScript(instrument),
      );
      await cover.page.locator(`canvas[data-scene="${id}"]`).waitFor();
      await cover.page.waitForTimeout(500);
      await cover.page.evaluate(() => ((window as unknown as { __frames: number[] }).__frames.length = 0));
      await cover.page.waitForTimeout(SECONDS * 1000);
      const frames = await cover.page.evaluate(() => (window as unknown as { __frames: number[] }).__frames.slice());
      const size = await cover.page.locator("canvas[data-scene]").evaluate((c: HTMLCanvasElement) => `${c.width}x${c.height}`);
      await cover.close();
      frames.sort((a, b) => a - b);
      const median = frames[Math.floor(frames.length / 2)] ?? NaN;
      const p90 = frames[Math.floor(frames.length * 0.9)] ?? NaN;
      rows.push(
        `${id.padEnd(22)} canvas ${size.padEnd(10)} median ${median.toFixed(1).padStart(6)} ms  p90 ${p90.toFixed(1).padStart(6)} ms  ` +
          `${(frames.length / SECONDS).toFixed(1).padStart(5)} frames/s (cap ${scene.fps})`,
      );
    }
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`\nScene frame times at 1512 x 982, headless chromium, software WebGL2:\n${rows.join("\n")}`);
});
