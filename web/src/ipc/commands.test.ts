import { describe, expect, it } from "vitest";
import type { DeskappBridge } from "./bridge";
import { demoClient, desktopClient, type CommandClient } from "./commands";
import { TextError } from "../i18n/text";
import type { CurtainSettings } from "../models/records";

function recordingBridge() {
  const calls: Array<{ command: string; args: unknown; argCount: number }> = [];
  const bridge: DeskappBridge = {
    label: "main",
    invoke: (command, ...rest) => {
      calls.push({ command, args: rest[0], argCount: rest.length });
      return Promise.resolve(null);
    },
    listen: async () => () => {},
    emit: () => {},
    emitTo: () => {},
  };
  return { bridge, calls };
}

const settings = { language: "en" } as CurtainSettings;

describe("desktop command client", () => {
  it.each<[string, (c: CommandClient) => Promise<unknown>, string, unknown]>([
    ["getSnapshot", (c) => c.getSnapshot(), "get_snapshot", undefined],
    ["saveSettings", (c) => c.saveSettings(settings), "save_settings", { settings }],
    ["setLockShortcut", (c) => c.setLockShortcut("Alt+L"), "set_lock_shortcut", { shortcut: "Alt+L" }],
    ["revealRecoveryCode", (c) => c.revealRecoveryCode("pw"), "reveal_recovery_code", { password: "pw" }],
    ["getAwayHistory", (c) => c.getAwayHistory(), "get_away_history", undefined],
    ["updatePassword", (c) => c.updatePassword("a", "b"), "update_password", { currentPassword: "a", newPassword: "b" }],
    ["removePassword", (c) => c.removePassword("a"), "remove_password", { currentPassword: "a" }],
    ["lockScreens()", (c) => c.lockScreens(), "lock_screens", { previewSeconds: null, targetScreenIds: null }],
    ["lockScreens(15, ids)", (c) => c.lockScreens(15, ["X"]), "lock_screens", { previewSeconds: 15, targetScreenIds: ["X"] }],
    ["verifyPasswordUnlock", (c) => c.verifyPasswordUnlock("pw"), "verify_password_unlock", { password: "pw" }],
    ["triggerBiometricUnlock", (c) => c.triggerBiometricUnlock(), "trigger_biometric_unlock", undefined],
    ["emergencyUnlock", (c) => c.emergencyUnlock("CODE"), "emergency_unlock", { recoveryCode: "CODE" }],
    [
      "requestAccessibilityPermission",
      (c) => c.requestAccessibilityPermission({ instructions: "i", manual: "m", detail: "d", repair: "r", close: "c" }),
      "request_accessibility_permission",
      { instructions: "i", manual: "m", detail: "d", repair: "r", close: "c" },
    ],
    ["frontendShieldKeyInput", (c) => c.frontendShieldKeyInput("KeyA", "a"), "frontend_shield_key_input", { keyCode: "KeyA", text: "a" }],
    [
      "frontendShieldClickInput",
      (c) => c.frontendShieldClickInput("HW", 0.25, 0.75, 1512, 982),
      "frontend_shield_click_input",
      { screenHardwareId: "HW", localXNorm: 0.25, localYNorm: 0.75, screenW: 1512, screenH: 982 },
    ],
    [
      "pushDemoAgentUpdate()",
      (c) => c.pushDemoAgentUpdate("Agent", "task"),
      "push_demo_agent_update",
      { agentName: "Agent", task: "task", progressPct: null, logLine: null },
    ],
    [
      "pushDemoAgentUpdate(all)",
      (c) => c.pushDemoAgentUpdate("Agent", "task", 40, "line"),
      "push_demo_agent_update",
      { agentName: "Agent", task: "task", progressPct: 40, logLine: "line" },
    ],
    ["dismissCompletedSession", (c) => c.dismissCompletedSession(), "dismiss_completed_session", undefined],
    ["invokeExtension()", (c) => c.invokeExtension("apex.get_services_snapshot"), "invoke_extension", { method: "apex.get_services_snapshot", params: {} }],
    ["invokeExtension(params)", (c) => c.invokeExtension("apex.lock_auto_app_now", { ruleId: "r" }), "invoke_extension", { method: "apex.lock_auto_app_now", params: { ruleId: "r" } }],
    ["trayPanelAction()", (c) => c.trayPanelAction("open"), "tray_panel_action", { action: "open", page: null }],
    ["trayPanelAction(page)", (c) => c.trayPanelAction("open", "history"), "tray_panel_action", { action: "open", page: "history" }],
    ["startDragging", (c) => c.startDragging(), "plugin:window|start_dragging", undefined],
  ])("%s sends its command with the exact arguments", async (_name, run, command, args) => {
    const { bridge, calls } = recordingBridge();
    await run(desktopClient(bridge));
    expect(calls).toHaveLength(1);
    expect(calls[0]!.command).toBe(command);
    expect(calls[0]!.args).toEqual(args);
    if (args === undefined) expect(calls[0]!.argCount).toBe(0);
  });

  it("sends the native texts under `texts`", async () => {
    const { bridge, calls } = recordingBridge();
    const texts = { trayLock: "a", trayPreview: "b", trayOpen: "c", trayQuit: "d", unlockScreenPrompt: "e", unlockWindowPrompt: "f" };
    await desktopClient(bridge).setNativeTexts(texts);
    expect(calls[0]).toMatchObject({ command: "set_native_texts", args: { texts } });
  });

  it("hands listeners the event's payload and returns the bridge's unsubscriber", async () => {
    const { bridge } = recordingBridge();
    const unlisten = () => {};
    let registered: ((message: { event: string; payload: unknown }) => void) | null = null;
    bridge.listen = async (event, handler) => {
      expect(event).toBe("curtain://open-page");
      registered = handler;
      return unlisten;
    };
    const pages: string[] = [];
    expect(await desktopClient(bridge).onOpenPage((page) => pages.push(page))).toBe(unlisten);
    registered!({ event: "curtain://open-page", payload: "history" });
    expect(pages).toEqual(["history"]);
  });

  it("rejects with the backend's error value unchanged", async () => {
    const { bridge } = recordingBridge();
    bridge.invoke = () => Promise.reject({ key: "backend:settings.locked" });
    await expect(desktopClient(bridge).saveSettings(settings)).rejects.toEqual({ key: "backend:settings.locked" });
  });
});

describe("demo command client", () => {
  it("stores saved settings into the demo snapshot and hands out copies", async () => {
    const client = demoClient("3", () => 1_000);
    const first = await client.getSnapshot();
    expect(first.displays).toHaveLength(3);
    first.displays.pop();
    const saved = await client.saveSettings({ ...first.settings, language: "zh-Hans" });
    expect(saved.settings.language).toBe("zh-Hans");
    expect((await client.getSnapshot()).settings.language).toBe("zh-Hans");
    expect((await client.dismissCompletedSession()).displays).toHaveLength(3);
  });

  it("answers the other commands as a demo", async () => {
    const client = demoClient(null);
    expect(await client.revealRecoveryCode("x")).toBe("DEMO-DEMO-DEMO-DEMO");
    expect(await client.getAwayHistory()).toHaveLength(3);
    await expect(client.lockScreens(15)).resolves.toBeUndefined();
    await expect(client.invokeExtension("apex.get_services_snapshot")).rejects.toBeInstanceOf(TextError);
    let called = false;
    const stop = await client.onSnapshot(() => (called = true));
    stop();
    expect(called).toBe(false);
  });
});
