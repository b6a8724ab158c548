// The main window's pages at its narrow widths, in both languages: labels
// break between words, codes between groups, and fields fit their hints.
import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { buildDemoSnapshot } from "../../src/ipc/demo";
import type { FullAppSnapshot } from "../../src/models/records";
import { browserSession } from "./browserSession";
import { rule, servicesSnapshot } from "./fixtures/servicesSnapshots";

const { withPage, screenshot } = browserSession();

const WIDTHS = [820, 960];
const LANGUAGES = [
  { name: "en", languages: ["en-US"], reveal: "Show recovery code", show: "Show", password: "HushCurtain password", tryIt: "Try it out" },
  { name: "zh-Hans", languages: ["zh-CN"], reveal: "显示恢复码", show: "显示", password: "HushCurtain 密码", tryIt: "试一试" },
];
const CODE = "6Z4V-EGOP-QPVJ-PBPZ";

/**
 * The pieces of the text under `root` (cut at `separator`) whose characters
 * do not all sit on one line.
 */
function brokenPieces(root: Locator, separator: RegExp): Promise<string[]> {
  return root.evaluate(
    (element, [source, flags]) => {
      const broken: string[] = [];
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
        const text = node.textContent ?? "";
        const cut = new RegExp(source, flags.includes("g") ? flags : flags + "g");
        let start = 0;
        for (const match of [...text.matchAll(cut), null]) {
          const end = match === null ? text.length : match.index;
          if (end > start) {
            const range = document.createRange();
            range.setStart(node, start);
            range.setEnd(node, end);
            const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
            if (tops.size > 1) broken.push(text.slice(start, end));
          }
          if (match !== null) start = match.index + match[0].length;
        }
      }
      return broken;
    },
    [separator.source, separator.flags] as const,
  );
}

/** Whether a field's placeholder is wider than the room for text inside it. */
function placeholderCut(field: Locator): Promise<boolean> {
  return field.evaluate((input: HTMLInputElement) => {
    const style = getComputedStyle(input, "::placeholder");
    const context = document.createElement("canvas").getContext("2d")!;
    context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const room = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(getComputedStyle(input).paddingRight);
    return context.measureText(input.placeholder).width > room + 0.5;
  });
}

function snapshot(): FullAppSnapshot {
  const s = buildDemoSnapshot(0, Date.now());
  s.passwordSet = true;
  return s;
}

async function openTab(page: Page, id: string) {
  await page.locator(`.window-tab[data-page=${id}]`).click();
  await expect.poll(() => page.locator("[data-view=main]").getAttribute("data-page")).toBe(id);
}

describe.each(LANGUAGES)("narrow main window ($name)", (language) => {
  it.each(WIDTHS)("Unlocking page at %i px: the reveal title breaks only between words, the code stays on one line", async (width) => {
    const fixture = { get_snapshot: { reply: snapshot() }, reveal_recovery_code: { reply: CODE } };
    await withPage("", { fixture, languages: language.languages, viewport: { width, height: 900 } }, async (page) => {
      await openTab(page, "unlock");
      const recovery = page.locator("[data-testid=recovery]");
      const title = recovery.locator(".settings-row-title", { hasText: language.reveal });
      await title.waitFor();
      expect(await brokenPieces(title, /\s+/)).toEqual([]);
      if (width === 820) await screenshot(page, `narrow-unlock-${language.name}`);
      await recovery.getByRole("textbox", { name: language.password }).fill("secret");
      await recovery.getByRole("button", { name: language.show, exact: true }).click();
      const code = page.locator("[data-testid=recovery-code]");
      await expect.poll(() => code.textContent()).toBe(CODE);
      expect(await brokenPieces(code, /-/)).toEqual([]);
      // There is room for it on one line once Hide and Copy move under it.
      expect(await code.evaluate((element) => new Set([...element.getClientRects()].map((r) => Math.round(r.top))).size)).toBe(1);
      if (width === 820) await screenshot(page, `narrow-unlock-code-${language.name}`);
    });
  });

  it.each(WIDTHS)("Agents page at %i px: the command example breaks between words", async (width) => {
    await withPage("", { fixture: { get_snapshot: { reply: snapshot() } }, languages: language.languages, viewport: { width, height: 900 } }, async (page) => {
      await openTab(page, "agents");
      const terminal = page.locator(".settings-terminal");
      await terminal.waitFor();
      expect(await brokenPieces(terminal, /\s+/)).toEqual([]);
      await page.getByRole("button", { name: language.tryIt }).click();
      if (width === 820) await screenshot(page, `narrow-agents-${language.name}`);
    });
  });

  it.each(WIDTHS)("Windows page at %i px: the own-password field shows its whole hint; a name without spaces stays in its row", async (width) => {
    const endless = "x".repeat(120);
    const data = servicesSnapshot((s) => {
      s.autoAppRules = [rule({ isLocked: false, hasCustomPassword: false })];
      s.openWindows[0]!.ownerName = endless;
    });
    const fixture = { get_snapshot: { reply: snapshot() }, invoke_extension: { reply: data } };
    await withPage("", { fixture, languages: language.languages, viewport: { width, height: 900 } }, async (page) => {
      await openTab(page, "windows");
      if (width === 820) await screenshot(page, `narrow-windows-top-${language.name}`);
      const card = page.locator("[data-testid=rule-apprule-1]");
      await card.locator("button[aria-expanded]").click();
      const own = card.locator("[data-testid=rule-password-apprule-1]");
      await own.waitFor();
      expect(await placeholderCut(own)).toBe(false);
      await page.locator("[data-testid=windows-open] button[aria-expanded]").click();
      const row = page.locator("[data-testid=open-window-41]");
      await row.waitFor();
      // Outside text without spaces may break anywhere, but never leaves its row.
      expect(await row.evaluate((element) => element.scrollWidth <= element.clientWidth)).toBe(true);
      if (width === 820) {
        await card.scrollIntoViewIfNeeded();
        await screenshot(page, `narrow-windows-${language.name}`);
      }
    });
  });
});
