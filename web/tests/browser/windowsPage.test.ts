import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { ApexServicesSnapshot } from "../../src/apex/servicesRecords";
import { buildDemoSnapshot } from "../../src/ipc/demo";
import { browserSession } from "./browserSession";
import { emit, listenerCount, recordedCalls } from "./fakeBridge";
import { quickLock, rule, servicesSnapshot } from "./fixtures/servicesSnapshots";

const { openPage, screenshot } = browserSession();
const VIEWPORT = { width: 960, height: 900 };
const PASSWORD = "open-sesame";

/**
 * Opens the main window on the Windows page. The fake backend answers every
 * edition method with `data`; the methods in `guarded` refuse without a
 * password and refuse a wrong one.
 */
async function openWindowsPage(data: ApexServicesSnapshot, guarded: string[] = []): Promise<Page> {
  const page = await openPage("", { fixture: { get_snapshot: { reply: buildDemoSnapshot(0, Date.now()) } }, viewport: VIEWPORT });
  await page.evaluate(
    (setup: string) => {
      const [reply, guardedMethods, password] = JSON.parse(setup) as [unknown, string[], string];
      const bridge = window.__DESKAPP__ as { invoke: (command: string, args?: unknown) => Promise<unknown> };
      const invoke = bridge.invoke.bind(bridge);
      bridge.invoke = (command, args) => {
        if (command !== "invoke_extension") return invoke(command, args);
        void invoke(command, args); // recorded
        const { method, params } = args as { method: string; params: { password?: string } };
        if (guardedMethods.includes(method)) {
          if (params.password === undefined) return Promise.reject("password_required");
          if (params.password !== password) return Promise.reject({ key: "backend:password.wrong" });
        }
        return Promise.resolve(JSON.parse(JSON.stringify(reply)));
      };
    },
    JSON.stringify([data, guarded, PASSWORD]),
  );
  await page.locator("[data-page=windows]").click();
  await page.locator("[data-testid=windows-quick-lock]").waitFor();
  return page;
}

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
    const page = await openWindowsPage(data, ["apex.update_auto_app_rule"]);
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

  it("offers only apps with a bundle id and no rule yet", async () => {
    const data = servicesSnapshot((s) => {
      s.autoAppRules = [rule({ bundleId: "com.tinyspeck.slackmacgap", appName: "Slack" })];
      s.runningApps.push({ pid: 14, bundleId: "com.apple.Notes", name: "Notes 2" });
    });
    const page = await openWindowsPage(data);
    try {
      await page.getByRole("combobox", { name: "Add app" }).click();
      expect(await page.getByRole("option").allTextContents()).toEqual(["Notes 2"]);
      await page.getByRole("option", { name: "Notes 2" }).click();
      await expect.poll(() => extensionCalls(page)).toEqual([
        { method: "apex.toggle_auto_lock_app", params: { bundleId: "com.apple.Notes", appName: "Notes 2", enabled: true } },
      ]);
    } finally {
      await page.close();
    }
  });
});
