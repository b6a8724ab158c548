import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { buildDemoSnapshot } from "../../src/ipc/demo";
import type { FullAppSnapshot } from "../../src/models/records";
import { addFakeBridge, emit, listenerCount, recordedCalls, release, type Fixture } from "./fakeBridge";
import { changePreferredLanguages, DIST, launchBrowser, serveDist, setPreferredLanguages } from "./harness";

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
});

afterAll(async () => {
  await stopBrowser?.();
  await stopServer?.();
});

function snapshot(change: (s: FullAppSnapshot) => void = () => {}): FullAppSnapshot {
  const s = buildDemoSnapshot(2, 1_700_000_000_000);
  change(s);
  return s;
}

async function openPage(query: string, options: { fixture?: Fixture; languages?: string[] } = {}): Promise<Page> {
  const page = await context.newPage();
  await setPreferredLanguages(page, options.languages ?? ["en-US"]);
  if (options.fixture) await addFakeBridge(page, options.fixture);
  await page.goto(`${origin}/index.html${query}`);
  return page;
}

async function withPage(query: string, options: Parameters<typeof openPage>[1], body: (page: Page) => Promise<void>) {
  const page = await openPage(query, options);
  try {
    await body(page);
  } finally {
    await page.close();
  }
}

const lang = (page: Page) => page.evaluate(() => document.documentElement.lang);

describe("the built page", () => {
  it("is one page, one script and one style sheet with hashed names", () => {
    const assets = readdirSync(join(DIST, "assets"));
    expect(readdirSync(DIST).sort()).toEqual(["assets", "index.html"]);
    expect(assets).toHaveLength(2);
    const script = assets.find((name) => /^index-[\w-]{8}\.js$/.test(name));
    const styles = assets.find((name) => /^index-[\w-]{8}\.css$/.test(name));
    expect([script, styles]).not.toContain(undefined);
    const html = readFileSync(join(DIST, "index.html"), "utf8");
    expect(html).toContain(`src="/assets/${script}"`);
    expect(html).toContain(`href="/assets/${styles}"`);
  });

  it("carries the document settings and renders into #root", async () => {
    await withPage("", {}, async (page) => {
      const doc = await page.evaluate(() => ({
        charset: document.characterSet,
        viewport: document.querySelector('meta[name="viewport"]')?.getAttribute("content"),
        colorScheme: document.querySelector('meta[name="color-scheme"]')?.getAttribute("content"),
        title: document.title,
        body: document.body.className,
        roots: document.querySelectorAll("#root").length,
      }));
      expect(doc).toEqual({
        charset: "UTF-8",
        viewport: "width=device-width, initial-scale=1.0",
        colorScheme: "light dark",
        title: "HushCurtain Apex",
        body: "bg-background text-foreground antialiased",
        roots: 1,
      });
      await page.locator("#root [data-view=main]").waitFor();
      expect(await lang(page)).toBe("en");
    });
  });
});

describe("demo mode", () => {
  it("?screens=9 gives six displays", async () => {
    await withPage("?screens=9", {}, async (page) => {
      await page.locator("[data-view=main]").waitFor();
      const screens = page.locator(".curtain-map-screen");
      await expect.poll(() => screens.count()).toBe(6);
      expect(await screens.evaluateAll((all) => all.map((b) => b.getAttribute("aria-label")))).toEqual([
        "Built-in Retina Display, Not locked",
        "External Display 1, Not locked",
        "External Display 2, Not locked",
        "External Display 3, Not locked",
        "External Display 4, Not locked",
        "External Display 5, Not locked",
      ]);
    });
  });

  it("routes ?view=shield without hwId to the first display and sets no theme", async () => {
    await withPage("?view=shield&screens=3", {}, async (page) => {
      const shield = page.locator("[data-view=shield]");
      await shield.waitFor();
      expect(await shield.getAttribute("data-hw-id")).toBe("MOCK-BUILTIN-UUID");
      expect(await page.evaluate(() => document.documentElement.dataset.theme ?? null)).toBeNull();
    });
  });

  it("routes ?view=shield&hwId to that display", async () => {
    await withPage("?view=shield&screens=3&hwId=MOCK-EXTERNAL-2", {}, async (page) => {
      await expect.poll(() => page.locator("[data-view=shield]").getAttribute("data-hw-id")).toBe("MOCK-EXTERNAL-2");
    });
  });

  it("shows a window cover without its information when extension calls fail", async () => {
    await withPage("?view=app-shield&targetKey=quick-win-3&winId=3", {}, async (page) => {
      await expect.poll(() => page.locator("[data-testid=title]").textContent()).toBe("Window locked");
      expect(await page.locator("[data-testid=subtitle]").textContent()).toBe("Enter your password to unlock");
      expect(await page.locator("[data-testid=unlock-form]").count()).toBe(0);
    });
  });
});

describe("views before the first snapshot", () => {
  it("the tray sets is-tray and renders nothing until the snapshot", async () => {
    await withPage("?view=tray", { fixture: { get_snapshot: { reply: snapshot(), hold: true } } }, async (page) => {
      await expect.poll(() => page.evaluate(() => document.documentElement.classList.contains("is-tray"))).toBe(true);
      expect(await page.evaluate(() => document.getElementById("root")!.innerHTML)).toBe("");
      const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      expect(background).toBe("rgba(0, 0, 0, 0)");
      await release(page, "get_snapshot");
      await page.locator("[data-view=tray]").waitFor();
    });
  });

  it("the main window shows an empty background until the snapshot", async () => {
    await withPage("", { fixture: { get_snapshot: { reply: snapshot(), hold: true } } }, async (page) => {
      const waiting = page.locator("[data-testid=main-waiting]");
      await waiting.waitFor();
      expect(await waiting.innerHTML()).toBe("");
      expect(await page.locator("[data-view=main]").count()).toBe(0);
      expect(await page.evaluate(() => document.documentElement.classList.contains("is-tray"))).toBe(false);
      await release(page, "get_snapshot");
      await page.locator("[data-view=main]").waitFor();
      expect(await page.locator("[data-testid=main-waiting]").count()).toBe(0);
    });
  });

  it("the lock screen appears with the first snapshot event", async () => {
    const fixture = { get_snapshot: { reject: { key: "backend:lock.interrupted" } } };
    await withPage("?view=shield", { fixture }, async (page) => {
      await expect.poll(() => listenerCount(page, "curtain://snapshot")).toBe(1);
      expect(await page.locator("[data-view=shield]").count()).toBe(0);
      await emit(page, "curtain://snapshot", snapshot());
      await page.locator("[data-view=shield][data-hw-id=MOCK-BUILTIN-UUID]").waitFor();
    });
  });
});

describe("with the desktop bridge", () => {
  it("replaces the state whole with an emitted snapshot", async () => {
    await withPage("", { fixture: { get_snapshot: { reply: snapshot() } } }, async (page) => {
      const status = page.locator(".window-status");
      await expect.poll(() => status.textContent()).toBe("Not locked");
      const locked = () => page.locator("[data-view=main]").getAttribute("data-locked");
      expect(await locked()).toBe("false");
      await expect.poll(() => listenerCount(page, "curtain://snapshot")).toBe(1);
      const next = snapshot((s) => {
        s.settings.language = "zh-Hans";
        s.lockState.isLocked = true;
      });
      await emit(page, "curtain://snapshot", next);
      await expect.poll(() => status.textContent()).toBe("已锁定");
      expect(await locked()).toBe("true");
      expect(await lang(page)).toBe("zh-Hans");
    });
  });

  it("shows a failing command's Text error translated", async () => {
    const fixture = {
      get_snapshot: { reply: snapshot() },
      set_lock_shortcut: { reject: { key: "backend:password.wait", params: { count: 30 } } },
    };
    await withPage("", { fixture }, async (page) => {
      await page.locator(".window-tab[data-page=general]").click();
      await page.getByRole("button", { name: "Clear" }).click();
      await expect.poll(() => page.getByRole("alert").textContent()).toBe(
        "Too many failed attempts. Try again in 30 seconds",
      );
      const call = (await recordedCalls(page)).find((c) => c.command === "set_lock_shortcut");
      expect(call?.args).toEqual({ shortcut: "" });
    });
  });

  it("shows outside values as text, never as markup or as a template", async () => {
    const title = '<img src=x onerror="window.__pwned=1">{{app}} $t(backend:password.wrong)';
    const fixture = {
      get_snapshot: { reply: snapshot() },
      invoke_extension: {
        reply: {
          titleLabel: title,
          subtitleLabel: { key: "apexBackend:window.chooseOwnTheme", params: { app: "<b>{{app}}</b>" } },
        },
      },
    };
    await withPage("?view=app-shield&targetKey=quick-win-9&winId=9", { fixture }, async (page) => {
      await expect.poll(() => page.locator("[data-testid=title]").textContent()).toBe(title);
      expect(await page.locator("[data-testid=subtitle]").textContent()).toBe(
        "“<b>{{app}}</b>” is locked and has its own password. Choose a cover style for it first.",
      );
      expect(await page.locator("img, b").count()).toBe(0);
      expect(await page.evaluate(() => (window as unknown as { __pwned?: number }).__pwned ?? 0)).toBe(0);
      const call = (await recordedCalls(page)).find((c) => c.command === "invoke_extension");
      expect(call?.args).toEqual({
        method: "apex.get_window_overlay_info",
        params: { targetKey: "quick-win-9", winId: 9 },
      });
    });
  });

  it("refetches the window cover information on every services event", async () => {
    const fixture = {
      get_snapshot: { reply: snapshot() },
      invoke_extension: { reply: { titleLabel: "Notes", subtitleLabel: { key: "apexBackend:window.autoLocked" } } },
    };
    await withPage("?view=app-shield&targetKey=apprule-1&winId=4", { fixture }, async (page) => {
      await expect.poll(() => listenerCount(page, "curtain-apex://services")).toBe(1);
      await emit(page, "curtain-apex://services", {});
      await expect
        .poll(async () => (await recordedCalls(page)).filter((c) => c.command === "invoke_extension").length)
        .toBe(2);
    });
  });

  it("pushes the native texts on start and after a language change", async () => {
    const fixture = { get_snapshot: { reply: snapshot() } };
    await withPage("", { fixture }, async (page) => {
      const pushed = async () =>
        (await recordedCalls(page)).filter((c) => c.command === "set_native_texts").map((c) => c.args);
      await expect.poll(pushed).toEqual([
        {
          texts: {
            trayLock: "Lock all screens",
            trayPreview: "Preview for 15 s",
            trayOpen: "Open HushCurtain",
            trayQuit: "Quit HushCurtain",
            unlockScreenPrompt: "unlock your screens",
            unlockWindowPrompt: "unlock this window",
          },
        },
      ]);
      await emit(page, "curtain://snapshot", snapshot((s) => (s.settings.language = "zh-Hans")));
      await expect.poll(async () => (await pushed()).length).toBe(2);
      expect(((await pushed())[1] as { texts: { trayQuit: string } }).texts.trayQuit).toBe("退出 HushCurtain");
      await emit(page, "curtain://snapshot", snapshot((s) => (s.settings.language = "zh-Hans")));
      await page.locator("[data-view=main]").waitFor();
      expect(await pushed()).toHaveLength(2);
    });
  });

  it("logs a failed native-text push and carries on", async () => {
    const fixture = { get_snapshot: { reply: snapshot() }, set_native_texts: { reject: "only the main window sets these" } };
    const page = await context.newPage();
    const errors: string[] = [];
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    try {
      await setPreferredLanguages(page, ["en-US"]);
      await addFakeBridge(page, fixture);
      await page.goto(`${origin}/index.html`);
      await page.locator("[data-view=main]").waitFor();
      await expect.poll(() => errors.some((e) => e.startsWith("The menu text was not updated"))).toBe(true);
    } finally {
      await page.close();
    }
  });
});

describe("language and theme", () => {
  it("resolves French against the system's list and follows its changes", async () => {
    const fixture = { get_snapshot: { reply: snapshot((s) => (s.settings.language = "fr")) } };
    await withPage("", { fixture, languages: ["fr-FR", "zh-TW"] }, async (page) => {
      await page.locator("[data-view=main]").waitFor();
      expect(await lang(page)).toBe("zh-Hans");
      await changePreferredLanguages(page, ["fr-FR"]);
      await expect.poll(() => lang(page)).toBe("en");
      await expect.poll(() => page.locator(".window-status").textContent()).toBe("Not locked");
    });
  });

  it("follows the system colour scheme outside the lock screen", async () => {
    await withPage("?view=tray", {}, async (page) => {
      const theme = () => page.evaluate(() => document.documentElement.dataset.theme);
      await page.emulateMedia({ colorScheme: "light" });
      await expect.poll(theme).toBe("light");
      await page.emulateMedia({ colorScheme: "dark" });
      await expect.poll(theme).toBe("dark");
    });
  });
});
