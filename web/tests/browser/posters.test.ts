// Gallery posters and the character form, run by the scene modules
// themselves in a page served from the sources by Vite's dev server.
import type { Browser, Page } from "playwright-core";
import { createServer, type ViteDevServer } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchWebGlBrowser } from "./sceneHarness";

let browser: Browser;
let server: ViteDevServer;
let page: Page;
const logs: string[] = [];

beforeAll(async () => {
  server = await createServer({ configFile: "vite.config.ts", server: { host: "127.0.0.1", port: 0 }, logLevel: "silent" });
  await server.listen();
  browser = await launchWebGlBrowser();
  page = await browser.newPage();
  page.on("console", (message) => logs.push(message.text()));
  await page.goto(`${server.resolvedUrls!.local[0]}index.html`);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe("scene posters", () => {
  it("are 320 x 200 JPEG pictures of every scene, cached, with their contexts given back", async () => {
    // A text, so the test runner leaves its imports alone.
    const result = await page.evaluate<{ id: string }[]>(`(async () => {
      const { scenePoster } = await import("/src/scenes/poster.ts");
      const { SCENES } = await import("/src/scenes/catalogue.ts");
      const { characterForm } = await import("/src/scenes/characters.ts");
      const rows = [];
      for (const scene of [...SCENES, characterForm(SCENES[4])]) for (const palette of scene.palettes) {
        const options = { palette, hour12: false, seconds: false, message: "Back soon" };
        const url = scenePoster(scene, options);
        const image = new Image();
        if (url) {
          image.src = url;
          await image.decode();
        }
        rows.push({ id: scene.id + " " + palette.id, prefix: url ? url.slice(0, 23) : "", width: image.width, height: image.height,
                    again: scenePoster(scene, options) === url });
      }
      return rows;
    })()`);
    for (const row of result) expect(row, row.id).toMatchObject({ prefix: "data:image/jpeg;base64,", width: 320, height: 200, again: true });
    expect(result.length).toBeGreaterThan(80);
    // More than the browser's cap of live contexts were made, and none was taken away.
    expect(logs.filter((line) => /too many active webgl contexts/i.test(line))).toEqual([]);
  }, 120_000);

  it("are cached as no picture, with a log line, when a scene throws", async () => {
    const result = await page.evaluate(`(async () => {
      const { scenePoster } = await import("/src/scenes/poster.ts");
      let starts = 0;
      const broken = {
        id: "broken_scene", group: "fun", fps: 30, maxScale: 1, posterTime: 0,
        palettes: [{ id: "x", colors: [[0, 0, 0]] }],
        start: () => {
          starts++;
          return { draw: () => { throw new Error("no paint"); } };
        },
      };
      const options = { palette: broken.palettes[0], hour12: false, seconds: false, message: "" };
      return [scenePoster(broken, options), scenePoster(broken, options), starts];
    })()`);
    expect(result).toEqual([null, null, 1]);
    expect(logs.some((line) => line.startsWith("No picture of the scene broken_scene:"))).toBe(true);
  });
});

describe("character form", () => {
  it("gives back the context its scene took when the scene cannot start", async () => {
    const lost = await page.evaluate(`(async () => {
      const { characterForm } = await import("/src/scenes/characters.ts");
      const { startShaderScene } = await import("/src/scenes/webgl.ts");
      let taken = null;
      // A shader that does not compile: the scene takes a WebGL context, then starts nothing.
      const broken = {
        id: "uncompilable_scene", group: "motion", fps: 30, maxScale: 1, posterTime: 0,
        palettes: [{ id: "x", colors: [[0, 0, 0]] }],
        start: (canvas, options) => {
          taken = canvas;
          return startShaderScene(canvas, options, "not a shader");
        },
      };
      const visible = document.createElement("canvas");
      const started = characterForm(broken).start(visible, { palette: broken.palettes[0], hour12: false, seconds: false, message: "" });
      return [started, taken.getContext("webgl2").isContextLost()];
    })()`);
    expect(lost).toEqual([null, true]);
  });
});
