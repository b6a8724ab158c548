// One browser and one server for a test file, and pages opened on them with
// chosen languages, colour scheme, window size, user agent and fake bridge.
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
import { addFakeBridge, type Fixture } from "./fakeBridge";
import { launchBrowser, serveDist, setPreferredLanguages, setUserAgent } from "./harness";

export const MAC_USER_AGENT = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)";
export const LINUX_USER_AGENT = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";
export const WINDOWS_USER_AGENT = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko)";

export interface PageOptions {
  fixture?: Fixture;
  languages?: string[];
  size?: { width: number; height: number };
  colorScheme?: "light" | "dark";
  userAgent?: string;
}

export function browserSession() {
  let origin = "";
  let context: BrowserContext;
  let stop: Array<() => Promise<void>> = [];

  beforeAll(async () => {
    const server = await serveDist();
    origin = server.origin;
    const browser = await launchBrowser();
    context = browser.context;
    stop = [browser.close, server.close];
  });

  afterAll(async () => {
    for (const close of stop) await close();
  });

  async function open(query: string, options: PageOptions = {}): Promise<Page> {
    const page = await context.newPage();
    await setPreferredLanguages(page, options.languages ?? ["en-US"]);
    if (options.userAgent) await setUserAgent(page, options.userAgent);
    if (options.fixture) await addFakeBridge(page, options.fixture);
    if (options.size) await page.setViewportSize(options.size);
    await page.emulateMedia({ colorScheme: options.colorScheme ?? "dark" });
    await page.goto(`${origin}/index.html${query}`);
    return page;
  }

  async function withPage(query: string, options: PageOptions, body: (page: Page) => Promise<void>): Promise<void> {
    const page = await open(query, options);
    try {
      await body(page);
    } finally {
      await page.close();
    }
  }

  return { open, withPage };
}
