// One browser and one page server per test file, and pages opened on it.
import { mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
import { addFakeBridge, type Fixture } from "./fakeBridge";
import { launchBrowser, serveDist, setPreferredLanguages } from "./harness";

export interface PageOptions {
  fixture?: Fixture;
  languages?: string[];
  /** Installs the browser clock at this instant, paused, before the page loads. */
  clockAt?: number;
  viewport?: { width: number; height: number };
  /** Runs before the page loads (init scripts, a user agent). */
  beforeLoad?: (page: Page) => Promise<unknown>;
}

/** Folder the screenshots of a run go to (SCREENSHOTS overrides). */
export const SCREENSHOT_DIR = process.env.SCREENSHOTS ?? join(tmpdir(), "hushcurtain-web-shots");

export function browserSession() {
  let origin = "";
  let context: BrowserContext;
  let stopServer: () => Promise<void>;
  let stopBrowser: () => Promise<void>;

  beforeAll(async () => {
    const server = await serveDist();
    origin = server.origin;
    stopServer = server.close;
    const browser = await launchBrowser();
    context = browser.context;
    stopBrowser = browser.close;
    mkdirSync(SCREENSHOT_DIR, { recursive: true });
  });

  afterAll(async () => {
    await stopBrowser?.();
    await stopServer?.();
  });

  async function openPage(query: string, options: PageOptions = {}): Promise<Page> {
    const page = await context.newPage();
    if (options.viewport) await page.setViewportSize(options.viewport);
    await setPreferredLanguages(page, options.languages ?? ["en-US"]);
    if (options.clockAt !== undefined) await page.clock.install({ time: options.clockAt });
    if (options.clockAt !== undefined) await page.clock.pauseAt(options.clockAt);
    if (options.fixture) await addFakeBridge(page, options.fixture);
    await options.beforeLoad?.(page);
    await page.goto(`${origin}/index.html${query}`);
    return page;
  }

  async function withPage(query: string, options: PageOptions, body: (page: Page) => Promise<void>): Promise<void> {
    const page = await openPage(query, options);
    try {
      await body(page);
    } finally {
      await page.close();
    }
  }

  const screenshot = (page: Page, name: string) => page.screenshot({ path: join(SCREENSHOT_DIR, `${name}.png`) });

  return { openPage, withPage, screenshot };
}
