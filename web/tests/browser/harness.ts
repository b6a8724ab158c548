// Serves the built page on localhost and drives Debian's chromium through
// playwright-core. No browser is ever downloaded: chromium comes from PATH.
import { accessSync, constants, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import { delimiter, extname, join, normalize, resolve, sep } from "node:path";
import { chromium, type BrowserContext, type Page } from "playwright-core";

export const DIST = resolve(__dirname, "../../dist");

const CONTENT_TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
};

/** A static server for dist/ (or another built page) on an ephemeral loopback port. */
export async function serveDist(folder: string = DIST): Promise<{ origin: string; close: () => Promise<void> }> {
  const root = resolve(folder);
  const server: Server = createServer((request, response) => {
    const path = new URL(request.url ?? "/", "http://localhost").pathname;
    const file = normalize(join(root, path === "/" ? "index.html" : decodeURIComponent(path)));
    if (!file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = readFileSync(file);
      response.writeHead(200, { "content-type": CONTENT_TYPES[extname(file)] ?? "application/octet-stream" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise<void>((ready) => server.listen(0, "127.0.0.1", ready));
  const address = server.address();
  if (!address || typeof address === "string") throw new Error("no server address");
  return {
    origin: `http://127.0.0.1:${address.port}`,
    close: () => new Promise((done) => server.close(() => done())),
  };
}

/** Debian's chromium from PATH (CHROMIUM may name another binary). */
export function findChromium(): string {
  const names = process.env.CHROMIUM ? [process.env.CHROMIUM] : ["chromium", "chromium-browser"];
  for (const name of names) {
    if (name.includes("/")) return name;
    for (const dir of (process.env.PATH ?? "").split(delimiter)) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        if (statSync(candidate).isFile()) return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error("chromium was not found on PATH; run scripts/setup (Debian package chromium)");
}

/** A headless chromium with a fresh profile folder. */
export async function launchBrowser(): Promise<{ context: BrowserContext; close: () => Promise<void> }> {
  const profile = mkdtempSync(join(tmpdir(), "hush-web-profile-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
    locale: "en-US",
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** Makes the page see these preferred languages (navigator.languages), before it loads. */
export async function setPreferredLanguages(page: Page, languages: string[]): Promise<void> {
  await page.addInitScript((initial: string[]) => {
    const w = window as unknown as { __languages: string[] };
    w.__languages = initial;
    Object.defineProperty(Navigator.prototype, "languages", { get: () => w.__languages, configurable: true });
    Object.defineProperty(Navigator.prototype, "language", { get: () => w.__languages[0] ?? "", configurable: true });
  }, languages);
}

/** Makes the page see this user agent (navigator.userAgent), before it loads. */
export async function setUserAgent(page: Page, userAgent: string): Promise<void> {
  await page.addInitScript((agent: string) => {
    Object.defineProperty(Navigator.prototype, "userAgent", { get: () => agent, configurable: true });
  }, userAgent);
}

/** Changes the preferred languages of a loaded page and tells it, as the system would. */
export async function changePreferredLanguages(page: Page, languages: string[]): Promise<void> {
  await page.evaluate((next: string[]) => {
    (window as unknown as { __languages: string[] }).__languages = next;
    window.dispatchEvent(new Event("languagechange"));
  }, languages);
}
