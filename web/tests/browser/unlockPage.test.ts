import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { buildDemoSnapshot } from "../../src/ipc/demo";
import type { CurtainSettings, FullAppSnapshot } from "../../src/models/records";
import { emit, listenerCount, recordedCalls, release } from "./fakeBridge";
import { browserSession, LINUX_USER_AGENT, MAC_USER_AGENT } from "./session";

const { withPage } = browserSession();

function snapshot(change: (s: FullAppSnapshot) => void = () => {}, externals = 0): FullAppSnapshot {
  const s = buildDemoSnapshot(externals, Date.now());
  change(s);
  return s;
}

async function openUnlock(page: Page) {
  await page.locator(".window-tab[data-page=unlock]").click();
  await page.locator("[data-testid=password]").waitFor();
}

const calls = async (page: Page, command: string) =>
  (await recordedCalls(page)).filter((c) => c.command === command).map((c) => c.args);
const useSwitch = (page: Page) => page.getByRole("switch", { name: "Use a password" });
const field = (page: Page, name: string) => page.getByRole("textbox", { name, exact: true });

// A password is set, saves echo their settings, and the code's reply may be held.
function recoveryFixture({ hold }: { hold: boolean }) {
  const withPassword = snapshot((s) => (s.passwordSet = true));
  return {
    get_snapshot: { reply: withPassword },
    save_settings: { reply: withPassword, echoSettings: true },
    reveal_recovery_code: { reply: "ABCD-EFGH-JKLM-NPQR", hold },
  };
}

describe("password", () => {
  it("sets the first password: no current field, a mismatch sends nothing, the trimmed check passes", async () => {
    const withPassword = snapshot((s) => (s.passwordSet = true));
    const fixture = { get_snapshot: { reply: snapshot() }, update_password: { reply: withPassword } };
    await withPage("", { fixture }, async (page) => {
      await openUnlock(page);
      expect(await useSwitch(page).getAttribute("aria-checked")).toBe("false");
      await useSwitch(page).click();
      expect(await useSwitch(page).getAttribute("aria-checked")).toBe("true");
      expect(await field(page, "Current password").count()).toBe(0);
      const save = page.getByRole("button", { name: "Save" });
      expect(await save.isDisabled()).toBe(true);
      await field(page, "New password").fill("abcd");
      await field(page, "Confirm new password").fill("abce");
      await save.click();
      await expect.poll(() => page.locator("[data-testid=password]").getByRole("alert").textContent()).toBe("The passwords don’t match.");
      expect(await calls(page, "update_password")).toEqual([]);

      await field(page, "New password").fill("abcd ");
      await field(page, "Confirm new password").fill("abcd");
      await field(page, "Confirm new password").press("Enter");
      await expect.poll(() => calls(page, "update_password")).toEqual([{ currentPassword: "", newPassword: "abcd " }]);
      await expect.poll(() => page.locator("[data-testid=password-switch] .settings-pill").textContent()).toBe("Set");
      expect(await page.locator(".settings-dots").count()).toBe(1);
    });
  });

  it("opens the remove form when turned off with a password, and Cancel turns it back on", async () => {
    const fixture = {
      get_snapshot: { reply: snapshot((s) => (s.passwordSet = true)) },
      remove_password: { reject: { key: "backend:password.wrong" } },
    };
    await withPage("", { fixture }, async (page) => {
      await openUnlock(page);
      await useSwitch(page).click();
      expect(await useSwitch(page).getAttribute("aria-checked")).toBe("false");
      await field(page, "Current password").fill("nope");
      await page.getByRole("button", { name: "Remove password" }).click();
      await expect.poll(() => page.locator("[data-testid=password]").getByRole("alert").textContent()).toBe("Incorrect password");
      expect(await calls(page, "remove_password")).toEqual([{ currentPassword: "nope" }]);
      await page.getByRole("button", { name: "Cancel" }).click();
      expect(await useSwitch(page).getAttribute("aria-checked")).toBe("true");
      await page.getByRole("button", { name: "Change password" }).click();
      expect(await field(page, "Current password").count()).toBe(1);
    });
  });
});

describe("recovery code", () => {
  it("in demo mode shows the demo code without a field, and Hide removes it", async () => {
    await withPage("", {}, async (page) => {
      await openUnlock(page);
      const recovery = page.locator("[data-testid=recovery]");
      expect(await recovery.getByRole("textbox").count()).toBe(0);
      await recovery.getByRole("button", { name: "Show" }).click();
      await expect.poll(() => page.locator("[data-testid=recovery-code]").textContent()).toBe("DEMO-DEMO-DEMO-DEMO");
      await recovery.getByRole("button", { name: "Hide" }).click();
      expect(await page.locator("[data-testid=recovery-code]").count()).toBe(0);
    });
  });

  it("sends the password, empties the field, and forgets the code when the screens lock", async () => {
    const fixture = { get_snapshot: { reply: snapshot((s) => (s.passwordSet = true)) }, reveal_recovery_code: { reply: "ABCD-EFGH-JKLM-NPQR" } };
    await withPage("", { fixture }, async (page) => {
      await openUnlock(page);
      const recovery = page.locator("[data-testid=recovery]");
      await field(page, "HushCurtain password").fill("secret");
      await recovery.getByRole("button", { name: "Show" }).click();
      await expect.poll(() => page.locator("[data-testid=recovery-code]").textContent()).toBe("ABCD-EFGH-JKLM-NPQR");
      expect(await calls(page, "reveal_recovery_code")).toEqual([{ password: "secret" }]);
      await expect.poll(() => listenerCount(page, "curtain://snapshot")).toBe(1);
      await emit(page, "curtain://snapshot", snapshot((s) => {
        s.passwordSet = true;
        s.lockState.isLocked = true;
      }));
      await expect.poll(() => page.locator("[data-testid=recovery-code]").count()).toBe(0);
      expect(await field(page, "HushCurtain password").inputValue()).toBe("");
    });
  });

  it("forgets the code when recovery is switched off, so switching it on again asks for the password", async () => {
    await withPage("", { fixture: recoveryFixture({ hold: false }) }, async (page) => {
      await openUnlock(page);
      const recovery = page.locator("[data-testid=recovery]");
      const allowed = recovery.getByRole("switch", { name: "Recovery code" });
      await field(page, "HushCurtain password").fill("secret");
      await recovery.getByRole("button", { name: "Show" }).click();
      await page.locator("[data-testid=recovery-code]").waitFor();
      await allowed.click();
      await expect.poll(() => allowed.getAttribute("aria-checked")).toBe("false");
      await allowed.click();
      await expect.poll(() => allowed.getAttribute("aria-checked")).toBe("true");
      await expect.poll(() => page.locator("[data-testid=recovery-code]").count()).toBe(0);
      await field(page, "HushCurtain password").waitFor();
      expect(await page.getByText("ABCD-EFGH-JKLM-NPQR").count()).toBe(0);
      expect((await calls(page, "save_settings")).length).toBe(2);
    });
  });

  it("forgets a code whose reply comes after recovery was switched off", async () => {
    await withPage("", { fixture: recoveryFixture({ hold: true }) }, async (page) => {
      await openUnlock(page);
      const recovery = page.locator("[data-testid=recovery]");
      const allowed = recovery.getByRole("switch", { name: "Recovery code" });
      await field(page, "HushCurtain password").fill("secret");
      await recovery.getByRole("button", { name: "Show" }).click();
      await expect.poll(async () => (await calls(page, "reveal_recovery_code")).length).toBe(1);
      await allowed.click();
      await expect.poll(() => allowed.getAttribute("aria-checked")).toBe("false");
      await release(page, "reveal_recovery_code");
      await allowed.click();
      await expect.poll(() => allowed.getAttribute("aria-checked")).toBe("true");
      await expect.poll(() => page.locator("[data-testid=recovery-code]").count()).toBe(0);
      await field(page, "HushCurtain password").waitFor();
    });
  });

  it.each([
    ["a Mac", MAC_USER_AGENT, "Press ⌘T while locked.", "No need to press Return."],
    ["Linux", LINUX_USER_AGENT, "Press Ctrl+T while locked.", "No need to press Enter."],
  ])("on %s names the keys that work there", async (_name, userAgent, biometrics, instant) => {
    await withPage("", { fixture: { get_snapshot: { reply: snapshot() } }, userAgent }, async (page) => {
      await openUnlock(page);
      expect(await page.locator("[data-testid=biometrics]").getByText(biometrics).count()).toBe(1);
      expect(await page.getByText(instant, { exact: true }).count()).toBe(1);
    });
  });

  it("disables the Touch ID switch without biometrics and gives the reason", async () => {
    await withPage("", { fixture: { get_snapshot: { reply: snapshot((s) => (s.capabilities.biometricsAvailable = false)) } } }, async (page) => {
      await openUnlock(page);
      const touch = page.getByRole("switch", { name: "Touch ID" });
      expect(await touch.isDisabled()).toBe(true);
      await page.locator("[data-testid=biometrics] .settings-reason").hover();
      await expect.poll(() => page.getByRole("tooltip").first().textContent()).toBe("Not available or not set up on this computer.");
    });
  });
});

describe("edition sections", () => {
  const hotspot = (points: number) =>
    snapshot((s) => {
      s.settings.extensions["apex.hotspot"] = {
        enabled: true,
        points: Array.from({ length: points }, (_, i) => ({
          id: `p${i}`, screenHardwareId: "MOCK-BUILTIN-UUID", screenName: "Built-in Retina Display", xNorm: 0.1 * (i + 1), yNorm: 0.5, radiusPx: 68,
        })),
      };
    });
  const savedSpots = async (page: Page) =>
    (await calls(page, "save_settings")).map((a) => ((a as { settings: CurtainSettings }).settings.extensions["apex.hotspot"] as { points: Array<Record<string, unknown>> }).points);

  it("saves a click as normalised coordinates of the chosen display", async () => {
    const fixture = { get_snapshot: { reply: hotspot(0) }, save_settings: { reply: hotspot(0), echoSettings: true } };
    await withPage("", { fixture }, async (page) => {
      await openUnlock(page);
      expect(await page.getByText("Add a spot below. It works once you have one.").count()).toBe(1);
      const area = page.locator("[data-testid=spot-area]");
      const box = (await area.boundingBox())!;
      await area.click({ position: { x: box.width * 0.25, y: box.height * 0.75 } });
      await expect.poll(async () => (await savedSpots(page)).length).toBe(1);
      const [point] = (await savedSpots(page))[0]!;
      expect(point).toMatchObject({ screenHardwareId: "MOCK-BUILTIN-UUID", screenName: "Built-in Retina Display", radiusPx: 68 });
      expect(point!.xNorm as number).toBeCloseTo(0.25, 2);
      expect(point!.yNorm as number).toBeCloseTo(0.75, 2);
      expect(point!.id).toMatch(/^[0-9a-f-]{36}$/);
      await expect.poll(() => page.locator(".curtain-spot").allTextContents()).toEqual(["1"]);
    });
  });

  it("gives a spot placed right after a size change the size shown", async () => {
    const fixture = { get_snapshot: { reply: hotspot(0) }, save_settings: { reply: hotspot(0), echoSettings: true } };
    await withPage("", { fixture }, async (page) => {
      await openUnlock(page);
      const size = page.locator("[data-testid=spot-size]");
      await size.getByRole("slider", { name: "Spot size" }).focus();
      for (let i = 0; i < 4; i++) await page.keyboard.press("ArrowRight");
      await page.locator("[data-testid=spot-area]").click();
      expect(await size.locator("output").textContent()).toBe("72 px");
      await expect.poll(async () => (await savedSpots(page)).length).toBe(1);
      expect((await savedSpots(page))[0]![0]!.radiusPx).toBe(72);
    });
  });

  it("takes no seventh spot", async () => {
    const fixture = { get_snapshot: { reply: hotspot(6) }, save_settings: { reply: hotspot(6), echoSettings: true } };
    await withPage("", { fixture }, async (page) => {
      await openUnlock(page);
      expect(await page.getByText("You’ve added 6 spots, which is the limit.").count()).toBe(1);
      await page.locator("[data-testid=spot-area]").click();
      await page.waitForTimeout(200);
      expect(await calls(page, "save_settings")).toEqual([]);
      expect(await page.locator(".curtain-spot").count()).toBe(6);
    });
  });

  it("lists a required display that is not connected, by its saved name", async () => {
    const unplugged = snapshot((s) => {
      s.settings.extensions["apex.display_gate"] = { boundVerificationScreenId: "GONE-1", boundVerificationScreenName: "<b>Studio</b> {{x}}", strictUnplugLockdown: true };
    }, 1);
    await withPage("", { fixture: { get_snapshot: { reply: unplugged }, save_settings: { reply: unplugged, echoSettings: true } } }, async (page) => {
      await openUnlock(page);
      const select = page.getByRole("combobox", { name: "Screen that asks for the password" });
      expect(await select.textContent()).toBe("<b>Studio</b> {{x}} (not connected)");
      await select.click();
      expect(await page.getByRole("option").allTextContents()).toEqual([
        "All screens", "Built-in Retina Display", "External Display 1", "<b>Studio</b> {{x}} (not connected)",
      ]);
      await page.getByRole("option", { name: "External Display 1" }).click();
      await expect.poll(async () => (await calls(page, "save_settings")).length).toBe(1);
      const gate = ((await calls(page, "save_settings"))[0] as { settings: CurtainSettings }).settings.extensions["apex.display_gate"];
      expect(gate).toEqual({ boundVerificationScreenId: "MOCK-EXTERNAL-1", boundVerificationScreenName: "External Display 1", strictUnplugLockdown: true });
    });
  });
});
