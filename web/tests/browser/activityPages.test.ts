import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { ApexServicesSnapshot } from "../../src/apex/servicesRecords";
import { buildDemoSnapshot } from "../../src/ipc/demo";
import type { AwaySessionSummary, CurtainSettings, FullAppSnapshot } from "../../src/models/records";
import { emit, listenerCount, recordedCalls } from "./fakeBridge";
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
