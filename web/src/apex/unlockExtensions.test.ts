import { describe, expect, it } from "vitest";
import { buildDemoSnapshot } from "../ipc/demo";
import { readGate, readHotspot, withPoint, type HotspotPoint } from "./unlockExtensions";

const point = (id: string): HotspotPoint => ({ id, screenHardwareId: "A", screenName: "A", xNorm: 0.5, yNorm: 0.5, radiusPx: 68 });

describe("edition unlock settings", () => {
  it("read their defaults when absent or ill-typed", () => {
    const settings = buildDemoSnapshot(0, 0).settings;
    expect(readHotspot(settings)).toEqual({ enabled: false, points: [] });
    expect(readGate(settings)).toEqual({ boundVerificationScreenId: null, boundVerificationScreenName: null, strictUnplugLockdown: true });
    const odd = { ...settings, extensions: { "apex.hotspot": { enabled: "yes", points: {} }, "apex.display_gate": { strictUnplugLockdown: false } } };
    expect(readHotspot(odd)).toMatchObject({ enabled: false, points: [] });
    expect(readGate(odd).strictUnplugLockdown).toBe(false);
  });

  it("keep at most six points", () => {
    const five = ["a", "b", "c", "d", "e"].map(point);
    expect(withPoint(five, point("f")).map((p) => p.id)).toEqual(["a", "b", "c", "d", "e", "f"]);
    expect(withPoint([...five, point("f")], point("g"))).toHaveLength(6);
  });
});
