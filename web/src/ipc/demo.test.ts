import { describe, expect, it } from "vitest";
import { buildDemoAwayHistory, buildDemoSnapshot, demoExternalDisplayCount } from "./demo";

const NOW = 1_700_000_000_000;

describe("demo snapshot", () => {
  it.each([
    [null, 0],
    ["1", 0],
    ["2", 1],
    ["6", 5],
    ["9", 5],
    ["0", 0],
    ["-3", 0],
    ["3.7", 2],
    ["lots", 0],
  ])("screens=%s adds %i external displays", (screens, externals) => {
    expect(demoExternalDisplayCount(screens)).toBe(externals);
  });

  it("places the built-in display and the external ones side by side", () => {
    const snapshot = buildDemoSnapshot(demoExternalDisplayCount("9"), NOW);
    expect(snapshot.displays).toHaveLength(6);
    expect(snapshot.displays[0]).toEqual({
      displayId: 1, hardwareId: "MOCK-BUILTIN-UUID", name: "Built-in Retina Display",
      x: 0, y: 0, width: 1512, height: 982, scaleFactor: 2, isBuiltin: true, isPrimary: true,
    });
    expect(snapshot.displays.slice(1).map((d) => [d.displayId, d.hardwareId, d.name, d.x, d.y])).toEqual([
      [2, "MOCK-EXTERNAL-1", "External Display 1", 1512, -458],
      [3, "MOCK-EXTERNAL-2", "External Display 2", 4072, 0],
      [4, "MOCK-EXTERNAL-3", "External Display 3", 6632, -458],
      [5, "MOCK-EXTERNAL-4", "External Display 4", 9192, 0],
      [6, "MOCK-EXTERNAL-5", "External Display 5", 11752, -458],
    ]);
    for (const display of snapshot.displays.slice(1)) {
      expect(display).toMatchObject({ width: 2560, height: 1440, scaleFactor: 1, isBuiltin: false, isPrimary: false });
    }
  });

  it("gives every display its own copy of the built-in cover", () => {
    const snapshot = buildDemoSnapshot(2, NOW);
    const covers = snapshot.resolvedScreenCurtains;
    expect(Object.keys(covers).sort()).toEqual(["MOCK-BUILTIN-UUID", "MOCK-EXTERNAL-1", "MOCK-EXTERNAL-2"]);
    expect(covers["MOCK-EXTERNAL-2"]).toMatchObject({
      screenHardwareId: "MOCK-EXTERNAL-2", screenName: "External Display 2", mode: "shader_aurora", resolvedBy: "core",
    });
    expect(covers["MOCK-EXTERNAL-1"]!.metadata).not.toBe(covers["MOCK-BUILTIN-UUID"]!.metadata);
  });

  it("holds the demo settings, capabilities and an unlocked state", () => {
    const snapshot = buildDemoSnapshot(0, NOW);
    expect(snapshot.settings).toMatchObject({
      language: "system", globalShortcut: "CommandOrControl+Shift+L", defaultMode: "shader_aurora",
      strictAgentWhitelist: true, idleLockMinutes: null, extensions: {},
      agentWhitelist: ["antigravity", "claude", "cursor", "codex", "cliclick", "python3", "node", "bun"],
      power: { preventIdleSleep: true, clamshellKeepAwake: false, clamshellMinBatteryPct: 15 },
    });
    expect(Object.values(snapshot.settings.unlock).every(Boolean)).toBe(true);
    expect(snapshot.capabilities).toMatchObject({ os: "macos", batteryPercent: 92, onAcPower: true, bridgePort: 47833 });
    expect(snapshot.lockState.isLocked).toBe(false);
    expect(snapshot.agentStatus).toMatchObject({ progressPct: 68, status: "running" });
    expect(snapshot.agentStatus.recentLogs).toHaveLength(1);
    expect(snapshot).toMatchObject({ passwordSet: false, shortcutError: null, registeredPlugins: [] });
  });
});

describe("demo away history", () => {
  it("lists three sessions, newest first, with their counts and one lock event each", () => {
    const history = buildDemoAwayHistory(NOW);
    const hour = 3_600_000;
    const minute = 60_000;
    expect(history.map((s) => [(NOW - s.startedAtMs) / hour, (s.endedAtMs! - s.startedAtMs) / minute])).toEqual([
      [2, 42], [5, 9], [27, 65],
    ]);
    expect(history[0]!.agentSyntheticEventsPassed).toBe(128);
    expect(history[1]).toMatchObject({ failedUnlockAttempts: 2, physicalKeyPressesBlocked: 14 });
    expect(history[2]!.physicalMouseClicksBlocked).toBe(3);
    for (const session of history) {
      expect(session.events).toEqual([{ timestampMs: session.startedAtMs, kind: "lock", detail: "Locked" }]);
    }
  });
});
