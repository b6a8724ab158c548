// The History page with a full history (200 sessions of 150 events) in
// headless chromium with the fake bridge: time from the tab click to the
// first paint that shows the list, from a card's click to the paint of its
// events, and the longest main-thread task while agents post snapshots with
// the page open. Each built page of HISTORY_BENCH_PAGES ("label=folder,...",
// default this tree's dist) is measured in the same run.
import type { Page } from "playwright-core";
import { it } from "vitest";
import { buildDemoSnapshot } from "../../src/ipc/demo";
import type { FullAppSnapshot } from "../../src/models/records";
import { addFakeBridge } from "../browser/fakeBridge";
import { awayHistory, MAX_EVENTS, MAX_SESSIONS } from "../browser/fixtures/awayHistory";
import { DIST, launchBrowser, serveDist } from "../browser/harness";

const PAGES = (process.env.HISTORY_BENCH_PAGES ?? `now=${DIST}`).split(",").map((entry) => {
  const [label, folder] = entry.split("=");
  return { label: label!, folder: folder! };
});
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);
const SNAPSHOTS = Number(process.env.BENCH_SNAPSHOTS ?? 20);
const SNAPSHOT_GAP_MS = Number(process.env.BENCH_SNAPSHOT_GAP_MS ?? 150);
const CPU_SLOWDOWN = Number(process.env.BENCH_CPU_SLOWDOWN ?? 1);

interface Round {
  tabToPaint: number;
  cardToPaint: number;
  longestTask: number;
  longTasks: number;
}

/** Long tasks (50 ms and more) from the page's start, kept for the measurement. */
function recordLongTasks() {
  const w = window as unknown as { __longTasks: Array<{ start: number; duration: number }> };
  w.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) w.__longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: "longtask", buffered: true });
}

/**
 * Clicks `target` and answers the milliseconds from the click event to the
 * paint after `ready` is in the document (a message posted from the next
 * animation frame runs once that frame is painted).
 */
async function clickToPaint(page: Page, target: string, ready: string): Promise<number> {
  await page.evaluate(
    ([targetSelector, readySelector]) => {
      const w = window as unknown as { __painted: Promise<number> };
      w.__painted = new Promise((done) => {
        const onClick = (event: Event) => {
          if (!(event.target instanceof Element) || !event.target.closest(targetSelector!)) return;
          removeEventListener("click", onClick, true);
          const clickedAt = event.timeStamp;
          const painted = () => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => done(performance.now() - clickedAt);
            requestAnimationFrame(() => channel.port2.postMessage(0));
          };
          const observer = new MutationObserver(() => {
            if (document.querySelector(readySelector!) === null) return;
            observer.disconnect();
            painted();
          });
          observer.observe(document.body, { childList: true, subtree: true });
        };
        addEventListener("click", onClick, true);
      });
    },
    [target, ready],
  );
  await page.locator(target).first().click();
  return page.evaluate(() => (window as unknown as { __painted: Promise<number> }).__painted);
}

/** Posts agent updates as the backend does (one snapshot each) and answers the long tasks meanwhile. */
async function postAgentUpdates(page: Page, base: FullAppSnapshot): Promise<number[]> {
  return page.evaluate(
    async ({ snapshot, count, gap }) => {
      const w = window as unknown as {
        __longTasks: Array<{ start: number; duration: number }>;
        __fake: { emit(event: string, payload: unknown): void };
      };
      const from = performance.now();
      for (let at = 0; at < count; at++) {
        const now = Date.now();
        snapshot.agentStatus = {
          ...snapshot.agentStatus,
          currentTask: `Step ${at + 1} of ${count}`,
          progressPct: Math.round(((at + 1) * 100) / count),
          recentLogs: [...snapshot.agentStatus.recentLogs, { timestampMs: now, text: `update ${at + 1}` }].slice(-12),
          updatedAtMs: now,
        };
        w.__fake.emit("curtain://snapshot", snapshot);
        await new Promise((next) => setTimeout(next, gap));
      }
      await new Promise((next) => setTimeout(next, 500));
      return w.__longTasks.filter((task) => task.start + task.duration >= from).map((task) => task.duration);
    },
    { snapshot: base, count: SNAPSHOTS, gap: SNAPSHOT_GAP_MS },
  );
}

async function measure(open: () => Promise<Page>, base: FullAppSnapshot): Promise<Round> {
  const page = await open();
  try {
    await page.locator(".window-tab[data-page=history]").waitFor();
    await page.waitForTimeout(300);
    const tabToPaint = await clickToPaint(page, ".window-tab[data-page=history]", "[data-testid=history-figures]");
    await page.waitForTimeout(300);
    const tasks = await postAgentUpdates(page, base);
    const cardToPaint = await clickToPaint(page, "[data-testid=history-session] .settings-collapsible-header", ".history-events li");
    return { tabToPaint, cardToPaint, longestTask: Math.max(0, ...tasks), longTasks: tasks.length };
  } finally {
    await page.close();
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const ms = (value: number) => `${value.toFixed(1).padStart(7)} ms`;
// The long-task timing reports only tasks of 50 ms and more.
const longest = (value: number) => (value > 0 ? ms(value) : "  < 50 ms");

it("measures the History page with a full history", async () => {
  const browser = await launchBrowser();
  const rows: string[] = [];
  try {
    for (const { label, folder } of PAGES) {
      const server = await serveDist(folder);
      const now = Date.now();
      const base = buildDemoSnapshot(0, now);
      const fixture = { get_snapshot: { reply: base }, get_away_history: { reply: awayHistory(now) } };
      const open = async () => {
        const page = await browser.context.newPage();
        await page.setViewportSize({ width: 1280, height: 860 });
        if (CPU_SLOWDOWN > 1) {
          const cdp = await browser.context.newCDPSession(page);
          await cdp.send("Emulation.setCPUThrottlingRate", { rate: CPU_SLOWDOWN });
        }
        await page.addInitScript(recordLongTasks);
        await addFakeBridge(page, fixture);
        await page.goto(`${server.origin}/index.html`);
        return page;
      };
      const rounds: Round[] = [];
      try {
        for (let round = 0; round < ROUNDS; round++) rounds.push(await measure(open, base));
      } finally {
        await server.close();
      }
      rows.push(
        `${label.padEnd(8)} tab click to paint ${ms(median(rounds.map((r) => r.tabToPaint)))}   ` +
          `card click to paint ${ms(median(rounds.map((r) => r.cardToPaint)))}   ` +
          `longest task while ${SNAPSHOTS} snapshots arrive ${longest(Math.max(...rounds.map((r) => r.longestTask)))} ` +
          `(${rounds.map((r) => r.longTasks).join("/")} tasks of 50 ms or more)`,
      );
    }
  } finally {
    await browser.close();
  }
  console.log(
    `\nHistory page, ${MAX_SESSIONS} sessions of ${MAX_EVENTS} events, headless chromium` +
      `${CPU_SLOWDOWN > 1 ? `, CPU slowed ${CPU_SLOWDOWN}x` : ""}, median of ${ROUNDS} rounds ` +
      `(longest task: the worst round):\n${rows.join("\n")}\n` +
      `targets: tab click to paint <= 300 ms, no task over 100 ms while snapshots arrive\n`,
  );
});
