import { describe, expect, it } from "vitest";
import { buildDemoSnapshot } from "../ipc/demo";
import type { CurtainSettings, FullAppSnapshot } from "../models/records";
import { createSettingsSaver } from "./settingsSaver";

/** A backend whose saves answer only when the test says so. */
function slowBackend(base: FullAppSnapshot) {
  const sent: CurtainSettings[] = [];
  const answers: Array<{ ok: () => void; fail: (error: unknown) => void }> = [];
  const save = (settings: CurtainSettings) =>
    new Promise<FullAppSnapshot>((resolve, reject) => {
      sent.push(structuredClone(settings));
      answers.push({ ok: () => resolve({ ...base, settings: structuredClone(settings) }), fail: reject });
    });
  return { sent, answers, save };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("settings saver", () => {
  it("sends one save at a time, each starting from the previous reply", async () => {
    const base = buildDemoSnapshot(0, 0);
    const backend = slowBackend(base);
    const replies: FullAppSnapshot[] = [];
    const errors: unknown[] = [];
    const saver = createSettingsSaver(base.settings, {
      save: backend.save,
      saved: (reply) => replies.push(reply),
      failed: (error) => errors.push(error),
    });

    const first = saver.update((s) => ({ ...s, power: { ...s.power, preventIdleSleep: false } }));
    const second = saver.update((s) => ({ ...s, strictAgentWhitelist: false }));
    await tick();
    expect(backend.sent).toHaveLength(1);

    backend.answers[0]!.ok();
    await first;
    await tick();
    expect(backend.sent).toHaveLength(2);
    expect(backend.sent[1]!.power.preventIdleSleep).toBe(false);
    expect(backend.sent[1]!.strictAgentWhitelist).toBe(false);

    backend.answers[1]!.ok();
    await second;
    expect(replies.map((r) => r.settings.strictAgentWhitelist)).toEqual([true, false]);
    expect(errors).toEqual([null, null]);
    // The change function worked on a copy, never on the known settings.
    expect(base.settings.power.preventIdleSleep).toBe(true);
  });

  it("drops a failed change, reports it, and goes on from what the backend has", async () => {
    const base = buildDemoSnapshot(0, 0);
    const backend = slowBackend(base);
    const errors: unknown[] = [];
    const saver = createSettingsSaver(base.settings, { save: backend.save, saved: () => {}, failed: (e) => errors.push(e) });

    const failed = saver.update((s) => ({ ...s, language: "zh-Hans" }));
    const next = saver.update((s) => ({ ...s, idleLockMinutes: 5 }));
    await tick();
    backend.answers[0]!.fail({ key: "backend:settings.locked" });
    await expect(failed).resolves.toBeUndefined();
    await tick();
    expect(backend.sent[1]).toMatchObject({ language: "system", idleLockMinutes: 5 });
    backend.answers[1]!.ok();
    await next;
    expect(errors).toEqual([{ key: "backend:settings.locked" }, null]);
  });

  it("starts from a snapshot that arrived between saves, and survives a throwing change", async () => {
    const base = buildDemoSnapshot(0, 0);
    const backend = slowBackend(base);
    const errors: unknown[] = [];
    const saver = createSettingsSaver(base.settings, { save: backend.save, saved: () => {}, failed: (e) => errors.push(e) });
    saver.setKnown({ ...base.settings, language: "en" });
    const broken = saver.update(() => {
      throw new Error("no such display");
    });
    await broken;
    const ok = saver.update((s) => s);
    await tick();
    backend.answers[0]!.ok();
    await ok;
    expect(errors).toEqual(["no such display", null]);
    expect(backend.sent.map((s) => s.language)).toEqual(["en"]);
  });
});
