import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { ApexServicesSnapshot } from "../../src/apex/servicesRecords";
import { buildDemoSnapshot } from "../../src/ipc/demo";
import type { AwaySessionSummary, CurtainSettings, FullAppSnapshot } from "../../src/models/records";
import { emit, listenerCount, recordedCalls } from "./fakeBridge";
import { awayHistory, MAX_EVENTS, MAX_SESSIONS } from "./fixtures/awayHistory";
import { servicesSnapshot } from "./fixtures/servicesSnapshots";
import { browserSession } from "./session";

const { withPage } = browserSession();

function snapshot(change: (s: FullAppSnapshot) => void = () => {}): FullAppSnapshot {
  const s = buildDemoSnapshot(0, Date.now());
  change(s);
  return s;
}

async function open(page: Page, id: string) {
  await page.locator(`.window-tab[data-page=${id}]`).click();
  await expect.poll(() => page.locator("[data-view=main]").getAttribute("data-page")).toBe(id);
}

const calls = async (page: Page, command: string) =>
  (await recordedCalls(page)).filter((c) => c.command === command).map((c) => c.args);

describe("History page", () => {
  const day = new Date(2026, 2, 14, 9, 5).getTime();
  const clock = (ms: number) => new Intl.DateTimeFormat("en-US", { hour: "2-digit", minute: "2-digit" }).format(ms);
  const session = (startedAtMs: number, change: Partial<AwaySessionSummary> = {}): AwaySessionSummary => ({
    startedAtMs,
    endedAtMs: startedAtMs + 30 * 60_000,
    physicalKeyPressesBlocked: 0,
    physicalMouseClicksBlocked: 0,
    physicalMouseMovesBlocked: 0,
    failedUnlockAttempts: 0,
    displayUnplugEvents: 0,
    agentSyntheticEventsPassed: 4,
    events: [],
    ...change,
  });

  it("shows only the empty state without sessions", async () => {
    await withPage("", { fixture: { get_snapshot: { reply: snapshot() }, get_away_history: { reply: [] } } }, async (page) => {
      await open(page, "history");
      await page.locator("[data-testid=history-empty]").waitFor();
      expect(await page.getByText("No history yet").count()).toBe(1);
      expect(await page.locator("[data-testid=history-figures]").count()).toBe(0);
    });
  });

  it("groups sessions by day, flags the one that needs attention, and translates nested details", async () => {
    const sessions = [
      session(day + 3_600_000, {
        failedUnlockAttempts: 1,
        events: [
          { timestampMs: day + 3_600_000, kind: "lock", detail: "Locked" },
          {
            timestampMs: day + 3_660_000,
            kind: "unlocked",
            detail: { key: "backend:history.unlocked", params: { method: { key: "backend:method.recoveryCode" } } },
          },
          { timestampMs: day + 3_700_000, kind: "display", detail: { key: "backend:history.displayRemoved", params: { name: "<b>{{x}}</b>" } } },
        ],
      }),
      session(day),
      session(day - 86_400_000),
    ];
    const fixture = { get_snapshot: { reply: snapshot() }, get_away_history: { reply: sessions } };
    await withPage("", { fixture }, async (page) => {
      await open(page, "history");
      const figures = page.locator("[data-testid=history-figures] .settings-stat");
      await figures.first().waitFor();
      expect(await figures.allInnerTexts()).toEqual(["Locks\n3", "Time locked\n1 hour 30 minutes", "Needs attention\n1"]);
      expect(await figures.nth(2).getAttribute("class")).toContain("is-orange");
      const days = page.locator("[data-testid=history-day]");
      expect(await days.count()).toBe(2);
      expect(await days.first().locator("h2").textContent()).toBe("Saturday, March 14");
      expect(await days.first().locator("[data-testid=history-session]").count()).toBe(2);
      const flagged = days.first().locator("[data-testid=history-session]").first();
      expect(await flagged.locator(".history-dot.is-attention").count()).toBe(1);
      expect(await flagged.locator(".settings-row-title").textContent()).toBe("10:05 AM – 10:35 AM");
      expect(await flagged.locator(".settings-row-subtitle").textContent()).toBe("1 failed unlock, 4 agent actions");
      await flagged.locator(".settings-collapsible-header").click();
      expect(await flagged.locator(".history-events span").allTextContents()).toEqual([
        "Locked",
        "Unlocked (Recovery code)",
        "Display disconnected: <b>{{x}}</b>",
      ]);
      expect(await page.locator("b").count()).toBe(0);
    });
  });

  it("loads again when the lock ends and keeps the list when a load fails", async () => {
    const fixture = { get_snapshot: { reply: snapshot() }, get_away_history: { reject: { key: "backend:lock.interrupted" } } };
    await withPage("", { fixture }, async (page) => {
      await open(page, "history");
      await expect.poll(() => page.getByRole("alert").textContent()).toBe(
        "Locking or unlocking stopped unexpectedly. Check whether the screen is locked.",
      );
      expect(await page.locator("[data-testid=history-empty]").count()).toBe(0);
      await expect.poll(() => listenerCount(page, "curtain://snapshot")).toBe(1);
      await emit(page, "curtain://snapshot", snapshot((s) => (s.lockState.isLocked = true)));
      await expect.poll(async () => (await calls(page, "get_away_history")).length).toBe(2);
    });
  });

  it("follows a language change with the page open, the open card included", async () => {
    const sessions = [session(day, { events: [{ timestampMs: day + 60_000, kind: "physical_click_blocked", detail: { key: "backend:history.clickBlocked" } }] })];
    await withPage("", { fixture: { get_snapshot: { reply: snapshot() }, get_away_history: { reply: sessions } } }, async (page) => {
      await open(page, "history");
      const card = page.locator("[data-testid=history-session]");
      await card.locator(".settings-collapsible-header").click();
      expect(await card.locator(".history-events li").allInnerTexts()).toEqual(["09:06 AM\nBlocked a click"]);
      await expect.poll(() => listenerCount(page, "curtain://snapshot")).toBe(1);
      await emit(page, "curtain://snapshot", snapshot((s) => (s.settings.language = "zh-Hans")));
      await expect.poll(() => page.locator("[data-testid=history-day] h2").textContent()).toBe("3月14日星期六");
      expect(await card.locator(".settings-row-title").textContent()).toBe("09:05 – 09:35");
      expect(await card.locator(".history-events li").allInnerTexts()).toEqual(["09:06\n已拦截一次点击"]);
      expect(await page.locator("[data-testid=history-figures] .settings-stat").first().innerText()).toBe("锁定次数\n1");
    });
  });

  /** Holds every "get_away_history" call (still recorded) until the test answers it by its index. */
  async function holdHistoryLoads(page: Page) {
    await page.evaluate(() => {
      const w = window as unknown as {
        __DESKAPP__: { invoke(command: string, args?: unknown): Promise<unknown> };
        __loads: Array<{ resolve(value: unknown): void; reject(error: unknown): void }>;
      };
      const invoke = w.__DESKAPP__.invoke.bind(w.__DESKAPP__);
      w.__loads = [];
      w.__DESKAPP__.invoke = (command, args) => {
        const recorded = invoke(command, args);
        if (command !== "get_away_history") return recorded;
        return new Promise((resolve, reject) => w.__loads.push({ resolve, reject }));
      };
    });
  }

  async function answerLoad(page: Page, index: number, answer: { reply: unknown } | { reject: unknown }) {
    await page.evaluate(
      async ([at, given]) => {
        const load = (window as unknown as { __loads: Array<{ resolve(v: unknown): void; reject(e: unknown): void }> }).__loads[at as number]!;
        const outcome = given as { reply?: unknown; reject?: unknown };
        if ("reject" in outcome) load.reject(outcome.reject);
        else load.resolve(outcome.reply);
        // Two frames: the answer has been rendered, whatever it changed.
        for (let frame = 0; frame < 2; frame++) await new Promise((next) => requestAnimationFrame(() => setTimeout(next)));
      },
      [index, answer] as const,
    );
  }

  it.each([
    ["in order", [0, 1]],
    ["the newer first, then the older list", [1, 0]],
    ["the newer first, then the older one failing", [1, 0]],
  ] as const)("loads again for a lock change during a load; answers %s keep the newest list", async (name, order) => {
    const ended = session(day, { failedUnlockAttempts: 1 });
    const answers = [name.endsWith("failing") ? { reject: { key: "backend:lock.interrupted" } } : { reply: [] }, { reply: [ended] }];
    const locked = snapshot((s) => (s.lockState.isLocked = true));
    await withPage("", { fixture: { get_snapshot: { reply: locked } } }, async (page) => {
      await page.locator(".window-tab[data-page=history]").waitFor();
      await holdHistoryLoads(page);
      await open(page, "history");
      await expect.poll(async () => (await calls(page, "get_away_history")).length).toBe(1);
      await expect.poll(() => listenerCount(page, "curtain://snapshot")).toBe(1);
      // The lock ends while the first load is still out.
      await emit(page, "curtain://snapshot", snapshot());
      await expect.poll(async () => (await calls(page, "get_away_history")).length).toBe(2);
      for (const index of order) await answerLoad(page, index, answers[index]!);
      const cards = page.locator("[data-testid=history-session]");
      expect(await cards.count()).toBe(1);
      expect(await cards.locator(".settings-row-title").textContent()).toBe("09:05 AM – 09:35 AM");
      expect(await page.locator("[data-testid=history-empty]").count()).toBe(0);
      expect(await page.getByRole("alert").count()).toBe(0);
    });
  });

  it("keeps an open card open when a lock's end brings a newer session in front", async () => {
    const older = session(day, { events: [{ timestampMs: day + 60_000, kind: "physical_click_blocked", detail: { key: "backend:history.clickBlocked" } }] });
    const newer = session(day + 3_600_000);
    await withPage("", { fixture: { get_snapshot: { reply: snapshot() } } }, async (page) => {
      await page.locator(".window-tab[data-page=history]").waitFor();
      await holdHistoryLoads(page);
      await open(page, "history");
      await expect.poll(async () => (await calls(page, "get_away_history")).length).toBe(1);
      await answerLoad(page, 0, { reply: [older] });
      await page.locator("[data-testid=history-session] .settings-collapsible-header").click();
      await expect.poll(() => listenerCount(page, "curtain://snapshot")).toBe(1);
      await emit(page, "curtain://snapshot", snapshot((s) => (s.lockState.isLocked = true)));
      await expect.poll(async () => (await calls(page, "get_away_history")).length).toBe(2);
      await emit(page, "curtain://snapshot", snapshot());
      await expect.poll(async () => (await calls(page, "get_away_history")).length).toBe(3);
      await answerLoad(page, 2, { reply: [newer, older] });
      const cards = page.locator("[data-testid=history-session]");
      expect(await cards.locator(".settings-row-title").allTextContents()).toEqual(["10:05 AM – 10:35 AM", "09:05 AM – 09:35 AM"]);
      expect(await cards.locator(".settings-collapsible-header").evaluateAll((all) => all.map((b) => b.getAttribute("aria-expanded")))).toEqual(["false", "true"]);
      expect(await cards.nth(1).locator(".history-events li").allInnerTexts()).toEqual(["09:06 AM\nBlocked a click"]);
    });
  });

  /** Counts new Intl.DateTimeFormat objects and records every time formatted. */
  function watchDateFormats() {
    const dates = { made: 0, formatted: [] as number[] };
    (window as unknown as { __dates: typeof dates }).__dates = dates;
    const Original = Intl.DateTimeFormat;
    const format = Object.getOwnPropertyDescriptor(Original.prototype, "format")!.get!;
    Object.defineProperty(Original.prototype, "format", {
      configurable: true,
      get(this: Intl.DateTimeFormat) {
        const bound = format.call(this) as (date?: number | Date) => string;
        return (date?: number | Date) => {
          dates.formatted.push(Number(date));
          return bound(date);
        };
      },
    });
    const Counting = function (...args: ConstructorParameters<typeof Original>) {
      dates.made++;
      return new Original(...args);
    };
    Counting.prototype = Original.prototype;
    Intl.DateTimeFormat = Object.assign(Counting, { supportedLocalesOf: Original.supportedLocalesOf }) as unknown as typeof Intl.DateTimeFormat;
  }

  const dateFormats = (page: Page) =>
    page.evaluate(() => {
      const dates = (window as unknown as { __dates: { made: number; formatted: number[] } }).__dates;
      const seen = { made: dates.made, formatted: dates.formatted.splice(0) };
      dates.made = 0;
      return seen;
    });
  const settle = (page: Page) =>
    page.evaluate(async () => {
      for (let frame = 0; frame < 3; frame++) await new Promise((next) => requestAnimationFrame(() => setTimeout(next)));
    });

  it("at the history's bounds builds a card's events only when it opens, and an agent update rebuilds nothing", async () => {
    const history = awayHistory(Date.now());
    const fixture = { get_snapshot: { reply: snapshot() }, get_away_history: { reply: history } };
    await withPage("", { fixture }, async (page) => {
      await page.addInitScript(watchDateFormats);
      await page.reload();
      await open(page, "history");
      await page.locator("[data-testid=history-figures]").waitFor();
      await settle(page);
      expect(await page.locator("[data-testid=history-session]").count()).toBe(MAX_SESSIONS);
      expect(await page.locator(".history-events li").count()).toBe(0);
      const shown = await dateFormats(page);
      const bounds = new Set(history.flatMap((s) => [s.startedAtMs, s.endedAtMs!]));
      expect(shown.formatted.filter((ms) => !bounds.has(ms)).length).toBe(0);

      const agentUpdate = snapshot((s) => (s.agentStatus = { ...s.agentStatus, currentTask: "Step 2", progressPct: 40, updatedAtMs: Date.now() }));
      await emit(page, "curtain://snapshot", agentUpdate);
      await settle(page);
      expect(await dateFormats(page)).toEqual({ made: 0, formatted: [] });

      const third = page.locator("[data-testid=history-session]").nth(2);
      await third.locator(".settings-collapsible-header").click();
      const rows = third.locator(".history-events li");
      expect(await rows.count()).toBe(MAX_EVENTS);
      expect(await rows.first().innerText()).toBe(`${clock(history[2]!.events[0]!.timestampMs)}\nIncorrect password`);
      expect(await rows.last().innerText()).toBe(`${clock(history[2]!.events.at(-1)!.timestampMs)}\nUnlocked (Password)`);
      expect(await page.locator(".history-events li").count()).toBe(MAX_EVENTS);
      const opened = await dateFormats(page);
      expect(opened.made).toBe(0);
      expect(new Set(opened.formatted)).toEqual(new Set(history[2]!.events.map((e) => e.timestampMs)));
    });
  });
});

describe("Auto Lock page", () => {
  const services = (change: (s: ApexServicesSnapshot) => void = () => {}) =>
    servicesSnapshot((s) => {
      s.bluetoothConfig = { ...s.bluetoothConfig, enabled: true, selectedDevices: [{ address: "AA:BB:CC:DD:EE:01", name: "Phone" }], useRssiThreshold: true };
      s.bluetoothRuntime = {
        ...s.bluetoothRuntime,
        listenState: "unauthorized",
        guardState: "grace_countdown",
        graceRemainingSec: 4,
        devices: [
          { address: "aa:bb:cc:dd:ee:01", name: "<img src=x onerror=alert(1)> {{x}}", near: true, signalDbm: -61 },
          { address: "AA:BB:CC:DD:EE:02", name: "Watch", near: false, signalDbm: null },
        ],
      };
      change(s);
    });

  it("offers the idle chips and saves the choice; only Off without input capture", async () => {
    const fixture = { get_snapshot: { reply: snapshot() }, save_settings: { reply: snapshot(), echoSettings: true }, invoke_extension: { reply: services() } };
    await withPage("", { fixture }, async (page) => {
      await open(page, "auto-lock");
      const chips = page.getByRole("radiogroup", { name: "Lock after" }).getByRole("radio");
      expect(await chips.allTextContents()).toEqual([
        "Off", "After 1 minute", "After 2 minutes", "After 5 minutes", "After 10 minutes", "After 15 minutes", "After 30 minutes", "After 60 minutes",
      ]);
      await chips.nth(3).click();
      await expect.poll(async () => (await calls(page, "save_settings")).map((a) => (a as { settings: CurtainSettings }).settings.idleLockMinutes)).toEqual([5]);
      await expect.poll(() => page.locator("[data-testid=idle-lock] .settings-readout").textContent()).toBe("After 5 minutes");
    });
    const notReady = snapshot((s) => {
      s.capabilities.ghostPassReady = false;
      s.settings.idleLockMinutes = 5;
    });
    await withPage("", { fixture: { get_snapshot: { reply: notReady }, invoke_extension: { reply: services((s) => (s.bluetoothConfig.enabled = false)) } } }, async (page) => {
      await open(page, "auto-lock");
      const chips = page.getByRole("radiogroup", { name: "Lock after" }).getByRole("radio");
      expect(await chips.allTextContents()).toEqual(["Off"]);
      expect(await page.getByRole("switch", { name: "Lock when a device leaves" }).isDisabled()).toBe(true);
    });
  });

  it("shows the devices literally, the warning and the status, and keeps the lists an event leaves empty", async () => {
    const withApps = services((s) => (s.runningApps = [{ pid: 1, bundleId: "com.apple.Notes", name: "Notes", isFrontmost: true, isHidden: false }]));
    const fixture = { get_snapshot: { reply: snapshot() }, invoke_extension: { reply: withApps } };
    await withPage("", { fixture }, async (page) => {
      await open(page, "auto-lock");
      const status = page.locator("[data-testid=bluetooth-status]");
      await expect.poll(() => status.textContent()).toBe("Device gone. Locking in 4 seconds.");
      expect(await page.getByText("HushCurtain Apex is not allowed to use Bluetooth.", { exact: false }).count()).toBe(1);
      const devices = page.locator("[data-testid=bluetooth-device]");
      expect(await devices.locator(".settings-row-title").allTextContents()).toEqual([
        "<img src=x onerror=alert(1)> {{x}}Nearby",
        "WatchNot nearby",
      ]);
      expect(await page.locator("[data-testid=bluetooth] img").count()).toBe(0);
      expect(await devices.locator(".settings-row-subtitle").allTextContents()).toEqual(["Signal -61 dBm", "No signal"]);
      // The stored address is upper case, the listed one lower case: still selected.
      expect(await devices.first().getByRole("switch").getAttribute("aria-checked")).toBe("true");

      await expect.poll(() => listenerCount(page, "curtain-apex://services")).toBe(1);
      await emit(page, "curtain-apex://services", services((s) => (s.bluetoothRuntime.graceRemainingSec = 2)));
      await expect.poll(() => status.textContent()).toBe("Device gone. Locking in 2 seconds.");

      await page.getByRole("button", { name: "More options" }).click();
      expect(await page.getByText("Gone below -80 dBm, back above -74 dBm.").count()).toBe(1);
      await devices.nth(1).getByRole("switch").click();
      await expect.poll(async () => (await calls(page, "invoke_extension")).length).toBe(2);
      const saved = (await calls(page, "invoke_extension"))[1] as { method: string; params: { selectedDevices: unknown } };
      expect(saved.method).toBe("apex.save_bluetooth_config");
      expect(saved.params.selectedDevices).toEqual([
        { address: "AA:BB:CC:DD:EE:01", name: "Phone" },
        { address: "AA:BB:CC:DD:EE:02", name: "Watch" },
      ]);
    });
  });

  it("words the status for each guard state the events bring", async () => {
    const fixture = { get_snapshot: { reply: snapshot() }, invoke_extension: { reply: services() } };
    await withPage("", { fixture }, async (page) => {
      await open(page, "auto-lock");
      const status = page.locator("[data-testid=bluetooth-status]");
      await status.waitFor();
      await expect.poll(() => listenerCount(page, "curtain-apex://services")).toBe(1);
      const states: Array<[string, number | null, string]> = [
        ["disabled", null, "Starts once the device is nearby."],
        ["paused_bt_off", null, "Paused because Bluetooth is off."],
        ["waiting_first_presence", null, "Starts once the device is nearby."],
        ["armed_present", null, "Nearby. Locks 5 seconds after any device leaves."],
        ["grace_countdown", 1, "Device gone. Locking in 1 second."],
        ["grace_countdown", null, "Device gone. Locking in 1 second."],
        ["locked_waiting_return", null, "Locked. This starts again when the device is back."],
      ];
      for (const [guardState, graceRemainingSec, text] of states) {
        await emit(page, "curtain-apex://services", services((s) => Object.assign(s.bluetoothRuntime, { guardState, graceRemainingSec })));
        await expect.poll(() => status.textContent()).toBe(text);
      }
      await emit(page, "curtain-apex://services", services((s) => (s.bluetoothConfig.selectedDevices = [])));
      await expect.poll(() => status.textContent()).toBe("Turn on an iPhone, Apple Watch or another device you carry below. Any one leaving locks.");
    });
  });

  it("shows a refused save and snaps back, the switch and the grace slider", async () => {
    const refusal = { key: "apexBackend:bluetooth.notSaved", params: { reason: "no adapter" } };
    const fixture = {
      get_snapshot: { reply: snapshot() },
      invoke_extension: { reply: services() },
      "invoke_extension:apex.save_bluetooth_config": { reject: refusal },
    };
    await withPage("", { fixture }, async (page) => {
      await open(page, "auto-lock");
      const toggle = page.getByRole("switch", { name: "Lock when a device leaves" });
      await toggle.waitFor();
      await toggle.click();
      const notice = page.locator("[data-testid=bluetooth]").getByRole("alert");
      await expect.poll(() => notice.textContent()).toBe("Could not save the Bluetooth settings: no adapter");
      expect(((await calls(page, "invoke_extension"))[1] as { params: { enabled: boolean } }).params.enabled).toBe(false);
      expect(await toggle.getAttribute("aria-checked")).toBe("true");

      await page.getByRole("button", { name: "More options" }).click();
      const grace = page.getByRole("slider", { name: "Lock after leaving for" });
      const shown = page.locator("[data-testid=bluetooth-grace] output");
      expect(await shown.textContent()).toBe("5 s");
      await grace.press("ArrowRight");
      expect(await shown.textContent()).toBe("6 s");
      await expect.poll(async () => (await calls(page, "invoke_extension")).length).toBe(3);
      expect(((await calls(page, "invoke_extension"))[2] as { params: { disconnectGraceSec: number } }).params.disconnectGraceSec).toBe(6);
      await expect.poll(() => shown.textContent()).toBe("5 s");
      // An event that brings the same backend value keeps it shown.
      await emit(page, "curtain-apex://services", services());
      await expect.poll(() => notice.count()).toBe(1);
      expect(await shown.textContent()).toBe("5 s");
    });
  });

  it("keeps the idle chips usable while locked and disables them only without an idle lock", async () => {
    const cases: Array<[string, (s: FullAppSnapshot) => void, boolean]> = [
      ["locked", (s) => (s.lockState.isLocked = true), false],
      ["no idle lock", (s) => (s.capabilities.idleLockAvailable = false), true],
    ];
    for (const [name, change, disabled] of cases) {
      const fixture = { get_snapshot: { reply: snapshot(change) }, invoke_extension: { reply: services() } };
      await withPage("", { fixture }, async (page) => {
        await open(page, "auto-lock");
        const chips = page.getByRole("radiogroup", { name: "Lock after" }).getByRole("radio");
        await chips.first().waitFor();
        expect([name, await chips.first().isDisabled()]).toEqual([name, disabled]);
      });
    }
  });
});

describe("Agents page", () => {
  const echoing = (s: FullAppSnapshot) => ({ get_snapshot: { reply: s }, save_settings: { reply: s, echoSettings: true } });
  const savedLists = async (page: Page) =>
    (await calls(page, "save_settings")).map((a) => (a as { settings: CurtainSettings }).settings.agentWhitelist);

  it("adds a name trimmed and in lower case, once, and removes names", async () => {
    const few = snapshot((s) => (s.settings.agentWhitelist = ["claude"]));
    await withPage("", { fixture: echoing(few) }, async (page) => {
      await open(page, "agents");
      const field = page.locator("[data-testid=add-program]");
      await field.fill("  Cursor  ");
      await field.press("Enter");
      await expect.poll(() => savedLists(page)).toEqual([["claude", "cursor"]]);
      expect(await field.inputValue()).toBe("");
      await field.fill("CLAUDE");
      await page.getByRole("button", { name: "Add", exact: true }).click();
      await expect.poll(() => savedLists(page)).toEqual([["claude", "cursor"], ["claude", "cursor"]]);
      expect(await field.inputValue()).toBe("");
      expect(await page.getByRole("button", { name: "Add", exact: true }).isDisabled()).toBe(true);

      await page.getByRole("button", { name: "Remove claude" }).click();
      await page.getByRole("button", { name: "Remove cursor" }).click();
      await expect.poll(async () => (await savedLists(page)).at(-1)).toEqual([]);
      await expect.poll(() => page.locator(".settings-chips").count()).toBe(0);
    });
  });

  it("shows the task switches per display with its own cover, and sends the sample task", async () => {
    const two = buildDemoSnapshot(1, Date.now());
    two.agentStatus.progressPct = null;
    two.agentStatus.agentName = "<i>Agent</i> {{x}}";
    two.displays[1]!.name = "<b>Studio</b> {{x}}";
    two.settings.extensions["apex.differential_curtains"] = {
      showAgentHudOnDefault: true,
      screenOverrides: {
        "MOCK-EXTERNAL-1": { hardwareId: "MOCK-EXTERNAL-1", screenName: "x", enabledCustomAppearance: true, showAgentHud: false, mode: "scene_koi", imageFit: "cover" },
      },
    };
    await withPage("", { fixture: echoing(two) }, async (page) => {
      await open(page, "agents");
      const hud = page.locator("[data-testid=agent-hud] .settings-row-title");
      expect(await hud.allTextContents()).toEqual(["Other screens", "<b>Studio</b> {{x}}"]);
      expect(await page.locator("[data-testid=agent-hud] b").count()).toBe(0);
      await page.getByRole("switch", { name: "<b>Studio</b> {{x}}" }).click();
      await expect.poll(async () => (await calls(page, "save_settings")).length).toBe(1);
      const settings = ((await calls(page, "save_settings"))[0] as { settings: CurtainSettings }).settings;
      const overrides = (settings.extensions["apex.differential_curtains"] as { screenOverrides: Record<string, { showAgentHud: boolean; mode: string }> }).screenOverrides;
      expect(overrides["MOCK-EXTERNAL-1"]).toMatchObject({ showAgentHud: true, mode: "scene_koi" });

      await page.getByRole("button", { name: "Try it out" }).click();
      expect(await page.locator("[data-testid=agent-sample] output").textContent()).toBe("65%");
      await page.getByRole("button", { name: "Update", exact: true }).click();
      await expect.poll(() => calls(page, "push_demo_agent_update")).toEqual([
        { agentName: "<i>Agent</i> {{x}}", task: two.agentStatus.currentTask, progressPct: 65, logLine: "65% done" },
      ]);
      // Update right after moving the slider sends the value shown.
      await page.getByRole("slider", { name: "Progress" }).press("ArrowRight");
      expect(await page.locator("[data-testid=agent-sample] output").textContent()).toBe("66%");
      await page.getByRole("button", { name: "Update", exact: true }).click();
      await expect.poll(async () => (await calls(page, "push_demo_agent_update")).at(-1)).toEqual({
        agentName: "<i>Agent</i> {{x}}",
        task: two.agentStatus.currentTask,
        progressPct: 66,
        logLine: "66% done",
      });
    });
  });
});
