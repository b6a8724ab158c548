import { describe, expect, it } from "vitest";
import { createServicesRequester, mergeServicesSnapshot, type BlockedCall } from "./servicesConnection";
import { servicesSnapshot } from "../../tests/browser/fixtures/servicesSnapshots";
import type { ApexServicesSnapshot } from "./servicesRecords";

// As an event carries it: no applications, no windows.
const services = (change: Partial<ApexServicesSnapshot> = {}) =>
  servicesSnapshot((s) => Object.assign(s, { runningApps: [], openWindows: [] }, change));

const app = { bundleId: "com.apple.Safari", name: "Safari", pid: 42 };
const win = { windowId: 7, ownerPid: 42, title: "Notes" };

describe("mergeServicesSnapshot", () => {
  it("keeps the lists an event leaves empty and replaces everything else", () => {
    const fetched = services({ runningApps: [app], openWindows: [win] });
    const event = services({ perWindowThemes: { "7": "scene_koi" } });
    const merged = mergeServicesSnapshot(fetched, event);
    expect(merged.runningApps).toEqual([app]);
    expect(merged.openWindows).toEqual([win]);
    expect(merged.perWindowThemes).toEqual({ "7": "scene_koi" });
    expect(mergeServicesSnapshot(null, event).runningApps).toEqual([]);
    const fresh = mergeServicesSnapshot(fetched, services({ runningApps: [{ ...app, pid: 43 }] }));
    expect(fresh.runningApps).toEqual([{ ...app, pid: 43 }]);
    expect(fresh.openWindows).toEqual([win]);
  });
});

describe("services requester", () => {
  // Each answer is a reply, or { fail } for a rejection with that value.
  function setup(answers: unknown[]) {
    const sent: Array<[string, unknown]> = [];
    const received: ApexServicesSnapshot[] = [];
    const blocked: Array<BlockedCall | null> = [];
    const requester = createServicesRequester({
      invoke: async (method, params) => {
        sent.push([method, params]);
        const answer = answers.shift() as { fail?: unknown };
        if (answer && "fail" in answer) throw answer.fail;
        return answer;
      },
      received: (s) => received.push(s),
      blocked: (call) => blocked.push(call),
    });
    return { requester, sent, received, blocked };
  }

  it("sends an empty object when no parameters are given and takes the reply", async () => {
    const reply = services({ runningApps: [app] });
    const { requester, sent, received } = setup([reply]);
    await requester.request("apex.get_services_snapshot");
    expect(sent).toEqual([["apex.get_services_snapshot", {}]]);
    expect(received).toEqual([reply]);
  });

  it.each([
    ["no answer", null],
    ["an acknowledgement", { ok: true }],
    ["no Bluetooth records", { ...services(), bluetoothConfig: null }],
  ])("takes no reply that is not a snapshot: %s", async (_, reply) => {
    const { requester, received } = setup([reply]);
    await requester.request("apex.get_services_snapshot");
    expect(received).toEqual([]);
  });

  it("reads a missing list as empty", async () => {
    const { requester, received } = setup([{ ...services(), quickLocks: null }]);
    await requester.request("apex.get_services_snapshot");
    expect(received).toHaveLength(1);
    expect(received[0]).toMatchObject({ quickLocks: [] });
  });

  it("turns exactly password_required into a blocked call and repeats it with the password", async () => {
    const reply = services();
    const { requester, sent, blocked } = setup([{ fail: "password_required" }, { fail: new Error("wrong") }, reply]);
    await requester.request("apex.set_per_window_theme", { windowId: 7, theme: "scene_koi" });
    expect(blocked).toEqual([{ method: "apex.set_per_window_theme", params: { windowId: 7, theme: "scene_koi" } }]);

    await expect(requester.confirmBlocked("bad")).rejects.toThrow("wrong");
    expect(blocked).toHaveLength(1);
    await requester.confirmBlocked("secret");
    expect(sent.slice(1)).toEqual([
      ["apex.set_per_window_theme", { windowId: 7, theme: "scene_koi", password: "bad" }],
      ["apex.set_per_window_theme", { windowId: 7, theme: "scene_koi", password: "secret" }],
    ]);
    expect(blocked.at(-1)).toBeNull();
  });

  it("passes every other failure on, a look-alike Text included", async () => {
    const { requester, blocked } = setup([{ fail: { key: "password_required" } }, { fail: "Password_Required" }]);
    await expect(requester.request("apex.quick_lock_window")).rejects.toEqual({ key: "password_required" });
    await expect(requester.request("apex.quick_lock_window")).rejects.toBe("Password_Required");
    expect(blocked).toEqual([]);
  });

  it("leaves the last snapshot for a reply that is not one", async () => {
    const { requester, received } = setup([null, { ok: true }, services({ runningApps: [app] })]);
    await requester.request("apex.quick_lock_window");
    await requester.request("apex.quick_lock_window");
    await requester.request("apex.get_services_snapshot");
    expect(received.map((s) => s.runningApps)).toEqual([[app]]);
  });

  it("forgets a blocked call on cancel, and a confirm then sends nothing", async () => {
    const { requester, sent, blocked } = setup([{ fail: "password_required" }]);
    await requester.request("apex.toggle_auto_lock_app", { ruleId: "r1" });
    requester.cancelBlocked();
    await requester.confirmBlocked("secret");
    expect(sent).toHaveLength(1);
    expect(blocked.at(-1)).toBeNull();
  });
});
