import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { ApexServicesSnapshot } from "../../src/apex/servicesRecords";
import { buildDemoSnapshot } from "../../src/ipc/demo";
import { browserSession } from "./browserSession";
import { emit, listenerCount, recordedCalls, setFixtureEntry, type Fixture } from "./fakeBridge";
import { quickLock, rule, servicesSnapshot } from "./fixtures/servicesSnapshots";

const { openPage, screenshot } = browserSession();
const VIEWPORT = { width: 960, height: 900 };
const PASSWORD = "open-sesame";

interface BackendOptions {
  /** Methods that refuse without the password and refuse a wrong one. */
  guarded?: string[];
  /** Methods that fail with this error whatever they are given. */
  refused?: Record<string, unknown>;
}

/**
 * Opens the main window on the Windows page. The fake backend answers every
 * edition method with `data`, or with what `setServicesReply` gave it later.
 */
async function openWindowsPage(data: ApexServicesSnapshot, { guarded = [], refused = {} }: BackendOptions = {}): Promise<Page> {
  const fixture: Fixture = { get_snapshot: { reply: buildDemoSnapshot(0, Date.now()) }, invoke_extension: { reply: data } };
  for (const [method, error] of Object.entries(refused)) fixture[`invoke_extension:${method}`] = { reject: error };
  const page = await openPage("", { fixture, viewport: VIEWPORT });
  await page.evaluate(
    ([guardedMethods, password]) => {
      const bridge = window.__DESKAPP__ as { invoke: (command: string, args?: unknown) => Promise<unknown> };
      const invoke = bridge.invoke.bind(bridge);
      bridge.invoke = (command, args) => {
        const { method, params } = (args ?? {}) as { method?: string; params?: { password?: string } };
        const guarded = command === "invoke_extension" && method !== undefined && guardedMethods.includes(method);
        if (guarded && params?.password !== password) {
          void invoke(command, args); // recorded
          return Promise.reject(params?.password === undefined ? "password_required" : { key: "backend:password.wrong" });
        }
        return invoke(command, args);
      };
    },
    [guarded, PASSWORD] as const,
  );
  await page.locator("[data-page=windows]").click();
  await page.locator("[data-testid=windows-quick-lock]").waitFor();
  return page;
}

const setServicesReply = (page: Page, data: ApexServicesSnapshot) => setFixtureEntry(page, "invoke_extension", { reply: data });

const extensionCalls = async (page: Page) =>
  (await recordedCalls(page))
    .filter((c) => c.command === "invoke_extension")
    .map((c) => c.args as { method: string; params: Record<string, unknown> })
    .filter((a) => a.method !== "apex.get_services_snapshot");

async function chooseTheme(page: Page, label: string, option: string) {
  await page.getByRole("combobox", { name: label }).click();
  await page.getByRole("option", { name: option }).click();
}

describe("Windows page", () => {
  it("asks for the password of a blocked change and repeats it with the password", async () => {
    const data = servicesSnapshot((s) => (s.autoAppRules = [rule()]));
    const page = await openWindowsPage(data, { guarded: ["apex.update_auto_app_rule"] });
    try {
      await page.locator("[data-testid=rule-apprule-1] button[aria-expanded]").click();
      await screenshot(page, "windows-rule-open");
      await chooseTheme(page, "Cover for Notes", "Grid");
      const dialog = page.getByRole("dialog");
      await expect.poll(() => dialog.getByRole("heading").textContent()).toBe("Enter password");
      await screenshot(page, "windows-blocked-dialog");
      await dialog.getByLabel("Password").fill("wrong");
      await dialog.getByRole("button", { name: "Continue" }).click();
      await expect.poll(() => dialog.getByRole("alert").textContent()).toBe("Incorrect password");
      expect(await dialog.getByLabel("Password").inputValue()).toBe("");
      await dialog.getByLabel("Password").fill(PASSWORD);
      await dialog.getByRole("button", { name: "Continue" }).click();
      await expect.poll(() => dialog.count()).toBe(0);
      expect(await extensionCalls(page)).toEqual([
        { method: "apex.update_auto_app_rule", params: { ruleId: "apprule-1", themeOverride: "shader_cyber_grid" } },
        { method: "apex.update_auto_app_rule", params: { ruleId: "apprule-1", themeOverride: "shader_cyber_grid", password: "wrong" } },
        { method: "apex.update_auto_app_rule", params: { ruleId: "apprule-1", themeOverride: "shader_cyber_grid", password: PASSWORD } },
      ]);
    } finally {
      await page.close();
    }
  });

  it("sends the empty text for a rule's default theme and null for a window's", async () => {
    const data = servicesSnapshot((s) => {
      s.autoAppRules = [rule({ themeOverride: "stealth_black", isLocked: false, hasCustomPassword: false })];
      s.perWindowThemes = { "42": "shader_aurora" };
    });
    const page = await openWindowsPage(data);
    try {
      await page.locator("[data-testid=rule-apprule-1] button[aria-expanded]").click();
      await chooseTheme(page, "Cover for Notes", "Default");
      await page.locator("[data-testid=windows-open] button[aria-expanded]").click();
      expect(await page.locator("[data-testid=open-window-42] .settings-row-subtitle").textContent()).toBe("1200×700");
      await chooseTheme(page, "Cover for Slack", "Default");
      await expect.poll(async () => (await extensionCalls(page)).length).toBe(2);
      expect(await extensionCalls(page)).toEqual([
        { method: "apex.update_auto_app_rule", params: { ruleId: "apprule-1", themeOverride: "" } },
        { method: "apex.set_per_window_theme", params: { windowId: 42, themeOverride: null } },
      ]);
      await screenshot(page, "windows-open-list");
    } finally {
      await page.close();
    }
  });

  it("offers Touch ID only for targets without their own password, and marks quick-locked windows", async () => {
    const data = servicesSnapshot((s) => {
      s.quickLocks = [quickLock()];
      s.autoAppRules = [rule()];
    });
    const page = await openWindowsPage(data);
    try {
      await screenshot(page, "windows-locked");
      await page.locator("[data-testid=quick-lock-quick-win-41]").getByRole("button", { name: "Unlock" }).click();
      const dialog = page.getByRole("dialog");
      expect(await dialog.getByRole("heading").textContent()).toBe("Unlock “Notes”");
      expect(await dialog.getByRole("button", { name: "Touch ID" }).count()).toBe(1);
      await dialog.getByLabel("Password").fill(PASSWORD);
      await dialog.getByRole("button", { name: "Unlock" }).click();
      await expect.poll(() => dialog.count()).toBe(0);
      await page.locator("[data-testid=rule-apprule-1] button[aria-expanded]").click();
      await page.locator("[data-testid=rule-apprule-1]").getByRole("button", { name: "Unlock" }).click();
      expect(await page.getByRole("dialog").getByRole("button", { name: "Touch ID" }).count()).toBe(0);
      await page.getByRole("dialog").getByRole("button", { name: "Cancel" }).click();
      await page.locator("[data-testid=windows-open] button[aria-expanded]").click();
      const lockButton = page.locator("[data-testid=open-window-41]").getByRole("button", { name: "Locked" });
      expect(await lockButton.isDisabled()).toBe(true);
      expect(await extensionCalls(page)).toEqual([
        { method: "apex.unlock_window_target", params: { targetKey: "quick-win-41", password: PASSWORD } },
      ]);
    } finally {
      await page.close();
    }
  });

  it("keeps the listed windows when a services event leaves the lists empty", async () => {
    const page = await openWindowsPage(servicesSnapshot());
    try {
      await page.locator("[data-testid=windows-open] button[aria-expanded]").click();
      const lockButton = page.locator("[data-testid=open-window-41]").getByRole("button", { name: "Locked" });
      await page.locator("[data-testid=open-window-41]").waitFor();
      expect(await lockButton.count()).toBe(0);
      await expect.poll(() => listenerCount(page, "curtain-apex://services")).toBeGreaterThan(0);
      const event = servicesSnapshot((s) => {
        s.runningApps = [];
        s.openWindows = [];
        s.quickLocks = [quickLock()];
      });
      await emit(page, "curtain-apex://services", event);
      await expect.poll(() => lockButton.count()).toBe(1);
      expect(await page.locator("[data-testid^=open-window-]").count()).toBe(2);
    } finally {
      await page.close();
    }
  });

  it("offers only apps with a bundle id and no rule yet, and shows the placeholder after each choice", async () => {
    const data = servicesSnapshot((s) => {
      s.autoAppRules = [rule({ bundleId: "com.tinyspeck.slackmacgap", appName: "Slack" })];
      s.runningApps.push({ pid: 14, bundleId: "com.apple.Notes", name: "Notes 2" });
    });
    const refusal = { key: "apexBackend:window.chooseOwnTheme" };
    const page = await openWindowsPage(data, { refused: { "apex.toggle_auto_lock_app": refusal } });
    try {
      const add = page.getByRole("combobox", { name: "Add app" });
      expect(await add.textContent()).toBe("Add app");
      await add.click();
      expect(await page.getByRole("option").allTextContents()).toEqual(["Notes 2"]);
      await page.getByRole("option", { name: "Notes 2" }).click();
      const sent = { method: "apex.toggle_auto_lock_app", params: { bundleId: "com.apple.Notes", appName: "Notes 2", enabled: true } };
      await expect.poll(() => extensionCalls(page)).toEqual([sent]);
      await expect.poll(() => page.locator("[data-testid=windows-error]").count()).toBe(1);
      expect(await add.textContent()).toBe("Add app");
      // The same app again after the failure is a new choice.
      await add.click();
      await page.getByRole("option", { name: "Notes 2" }).click();
      await expect.poll(() => extensionCalls(page)).toEqual([sent, sent]);
      expect(await add.textContent()).toBe("Add app");
    } finally {
      await page.close();
    }
  });

  it("saves each quick-lock change as the whole window settings with that one field changed", async () => {
    const data = servicesSnapshot();
    const settings = data.windowSettings;
    const page = await openWindowsPage(data);
    try {
      const section = page.locator("[data-testid=windows-quick-lock]");
      await section.getByRole("switch", { name: "Use a shortcut" }).click();
      await expect.poll(async () => (await extensionCalls(page)).length).toBe(1);
      await section.getByRole("tab", { name: "Whole app" }).click();
      await expect.poll(async () => (await extensionCalls(page)).length).toBe(2);
      await chooseTheme(page, "Default cover", "Grid");
      await expect.poll(async () => (await extensionCalls(page)).length).toBe(3);
      await section.getByRole("switch", { name: "Allow clicks on covered windows" }).click();
      await expect.poll(async () => (await extensionCalls(page)).length).toBe(4);
      await section.locator("[data-testid=shortcut-record]").click();
      await page.keyboard.press("Control+Alt+KeyP");
      await expect.poll(async () => (await extensionCalls(page)).length).toBe(5);
      await page.getByRole("slider", { name: "Wait before locking" }).press("ArrowRight");
      await expect.poll(async () => (await extensionCalls(page)).length).toBe(6);
      const save = (change: Record<string, unknown>) => ({ method: "apex.save_window_settings", params: { ...settings, ...change } });
      expect(await extensionCalls(page)).toEqual([
        save({ quickShortcutEnabled: false }),
        save({ quickLockScope: "whole_app" }),
        save({ defaultCurtainTheme: "shader_cyber_grid" }),
        save({ defaultAllowAgentClickThrough: true }),
        save({ quickShortcut: "CommandOrControl+Alt+KeyP" }),
        save({ defaultInactiveDelaySec: 3 }),
      ]);
    } finally {
      await page.close();
    }
  });

  it("shows a refused shortcut under its editor", async () => {
    const refusal = { key: "backend:shortcut.inUse" };
    const page = await openWindowsPage(servicesSnapshot(), { refused: { "apex.save_window_settings": refusal } });
    try {
      const editor = page.locator("[data-testid=windows-quick-lock] [data-testid=shortcut-editor]");
      await editor.locator("[data-testid=shortcut-record]").click();
      await page.keyboard.press("Control+Alt+KeyP");
      await expect.poll(() => editor.getByRole("alert").textContent()).toBe(
        "This shortcut can’t be used. It may already be in use. Choose another one",
      );
      expect(await page.locator("[data-testid=windows-error]").count()).toBe(0);
    } finally {
      await page.close();
    }
  });

  it("changes a quick lock's cover, null for Default", async () => {
    const data = servicesSnapshot((s) => (s.quickLocks = [quickLock({ themeOverride: "stealth_black" })]));
    const page = await openWindowsPage(data);
    try {
      await chooseTheme(page, "Cover for Notes", "Grid");
      await expect.poll(async () => (await extensionCalls(page)).length).toBe(1);
      await chooseTheme(page, "Cover for Notes", "Default");
      await expect.poll(() => extensionCalls(page)).toEqual([
        { method: "apex.set_quick_lock_theme", params: { key: "quick-win-41", themeOverride: "shader_cyber_grid" } },
        { method: "apex.set_quick_lock_theme", params: { key: "quick-win-41", themeOverride: null } },
      ]);
    } finally {
      await page.close();
    }
  });

  it("locks a rule's app now, sets and resets its own password, and removes it", async () => {
    const unlocked = rule({ isLocked: false, hasCustomPassword: false });
    const page = await openWindowsPage(servicesSnapshot((s) => (s.autoAppRules = [unlocked])));
    try {
      const card = page.locator("[data-testid=rule-apprule-1]");
      await card.locator("button[aria-expanded]").click();
      expect(await card.getByText("Uses your HushCurtain password.").count()).toBe(1);
      expect(await card.getByRole("button", { name: "Use HushCurtain password" }).count()).toBe(0);
      await card.getByRole("button", { name: "Lock now" }).click();
      await expect.poll(async () => (await extensionCalls(page)).length).toBe(1);

      await setServicesReply(page, servicesSnapshot((s) => (s.autoAppRules = [{ ...unlocked, hasCustomPassword: true }])));
      const own = card.locator("[data-testid=rule-password-apprule-1]");
      await own.fill("abcd");
      await own.press("Enter");
      await expect.poll(() => card.getByText("Set. Touch ID and Windows Hello can’t unlock it.").count()).toBe(1);
      expect(await own.inputValue()).toBe("");
      await card.getByRole("button", { name: "Use HushCurtain password" }).click();
      await expect.poll(async () => (await extensionCalls(page)).length).toBe(3);
      await card.getByRole("button", { name: "Remove", exact: true }).click();
      await expect.poll(() => extensionCalls(page)).toEqual([
        { method: "apex.lock_auto_app_now", params: { ruleId: "apprule-1" } },
        { method: "apex.update_auto_app_rule", params: { ruleId: "apprule-1", customPassword: "abcd" } },
        { method: "apex.update_auto_app_rule", params: { ruleId: "apprule-1", customPassword: "" } },
        { method: "apex.delete_auto_app_rule", params: { ruleId: "apprule-1" } },
      ]);
    } finally {
      await page.close();
    }
  });

  it("shows a refused own password under its row and empties the field", async () => {
    const refusal = { key: "backend:password.tooShort", params: { min: 4 } };
    const data = servicesSnapshot((s) => (s.autoAppRules = [rule({ isLocked: false, hasCustomPassword: false })]));
    const page = await openWindowsPage(data, { refused: { "apex.update_auto_app_rule": refusal } });
    try {
      const card = page.locator("[data-testid=rule-apprule-1]");
      await card.locator("button[aria-expanded]").click();
      const own = card.locator("[data-testid=rule-password-apprule-1]");
      await own.fill("ab");
      await card.getByRole("button", { name: "Save" }).click();
      await expect.poll(() => card.getByRole("alert").count()).toBe(1);
      expect(await own.inputValue()).toBe("");
      expect(await extensionCalls(page)).toEqual([
        { method: "apex.update_auto_app_rule", params: { ruleId: "apprule-1", customPassword: "ab" } },
      ]);
      expect(await page.locator("[data-testid=windows-error]").count()).toBe(0);
    } finally {
      await page.close();
    }
  });

  it("fetches the lists again on Refresh and shows what came back", async () => {
    const page = await openWindowsPage(servicesSnapshot());
    try {
      await page.locator("[data-testid=windows-open] button[aria-expanded]").click();
      await page.locator("[data-testid=open-window-41]").waitFor();
      const snapshots = async () =>
        (await recordedCalls(page)).filter((c) => c.command === "invoke_extension").map((c) => c.args);
      expect(await snapshots()).toEqual([{ method: "apex.get_services_snapshot", params: {} }]);
      await setServicesReply(
        page,
        servicesSnapshot((s) => (s.openWindows = [{ ...s.openWindows[0]!, windowId: 43, ownerName: "Terminal", title: "build" }])),
      );
      await page.getByRole("button", { name: "Refresh" }).click();
      await page.locator("[data-testid=open-window-43]").waitFor();
      expect(await page.locator("[data-testid^=open-window-]").count()).toBe(1);
      expect(await snapshots()).toEqual([
        { method: "apex.get_services_snapshot", params: {} },
        { method: "apex.get_services_snapshot", params: {} },
      ]);
    } finally {
      await page.close();
    }
  });
});
