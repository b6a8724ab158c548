import { describe, expect, it } from "vitest";
import { coreAppearance, type Appearance } from "../appearance/appearance";
import { buildDemoSnapshot } from "../ipc/demo";
import type { CurtainSettings } from "../models/records";
import { apexScreenAppearance, DIFFERENTIAL_KEY, readDifferential } from "./screenAppearance";

const koi: Appearance = { mode: "scene_koi", solidColorHex: "#112233", customImageDataUrl: null, imageFit: "contain" };
const external = { hardwareId: "MOCK-EXTERNAL-1", name: "External Display 1" };

function settings(extensions: Record<string, unknown> = {}): CurtainSettings {
  return { ...buildDemoSnapshot(0, 0).settings, extensions: { "apex.hotspot": { enabled: false, points: [] }, ...extensions } };
}

describe("core appearance", () => {
  it("reads and writes the defaults for every display", () => {
    const written = coreAppearance.set(settings(), external, koi);
    expect(coreAppearance.get(written, "anything")).toEqual(koi);
    expect(coreAppearance.setAll(settings(), koi)).toEqual(written);
  });
});

describe("edition appearance", () => {
  it("writes one display's override and leaves the defaults and other entries", () => {
    const before = settings();
    const after = apexScreenAppearance.set(before, external, koi);
    expect(after.defaultMode).toBe(before.defaultMode);
    expect(after.extensions["apex.hotspot"]).toEqual({ enabled: false, points: [] });
    expect(readDifferential(after).screenOverrides[external.hardwareId]).toEqual({
      hardwareId: external.hardwareId,
      screenName: "External Display 1",
      enabledCustomAppearance: true,
      showAgentHud: true,
      ...koi,
    });
    expect(apexScreenAppearance.get(after, external.hardwareId)).toEqual(koi);
    expect(apexScreenAppearance.get(after, "MOCK-BUILTIN-UUID").mode).toBe("shader_aurora");
  });

  it("keeps the agent display flag of an enabled override, else takes the default one", () => {
    const stored = (enabled: boolean) =>
      settings({
        [DIFFERENTIAL_KEY]: {
          showAgentHudOnDefault: false,
          screenOverrides: { [external.hardwareId]: { ...external, screenName: "Old", enabledCustomAppearance: enabled, showAgentHud: true, ...koi } },
        },
      });
    const hud = (s: CurtainSettings) => readDifferential(s).screenOverrides[external.hardwareId]!.showAgentHud;
    expect(hud(apexScreenAppearance.set(stored(true), external, koi))).toBe(true);
    expect(hud(apexScreenAppearance.set(stored(false), external, koi))).toBe(false);
    // A disabled override shows the defaults.
    expect(apexScreenAppearance.get(stored(false), external.hardwareId).mode).toBe("shader_aurora");
  });

  it("fills a missing colour and photo from the defaults", () => {
    const s = settings({
      [DIFFERENTIAL_KEY]: {
        screenOverrides: { X: { hardwareId: "X", screenName: "X", enabledCustomAppearance: true, showAgentHud: true, mode: "solid_color", imageFit: "blur" } },
      },
    });
    expect(apexScreenAppearance.get({ ...s, defaultCustomImageDataUrl: "data:image/png;base64,AA" }, "X")).toEqual({
      mode: "solid_color",
      solidColorHex: "#090d16",
      customImageDataUrl: "data:image/png;base64,AA",
      imageFit: "blur",
    });
  });

  it("gives everything to the defaults and to enabled overrides only", () => {
    const disabled = { hardwareId: "B", screenName: "B", enabledCustomAppearance: false, showAgentHud: false, mode: "pure_blackout", imageFit: "cover" };
    const s = apexScreenAppearance.set(settings({ [DIFFERENTIAL_KEY]: { screenOverrides: { B: disabled } } }), external, {
      ...koi,
      mode: "scene_sea",
    });
    const all = apexScreenAppearance.setAll(s, koi);
    expect(all.defaultMode).toBe("scene_koi");
    expect(readDifferential(all).screenOverrides[external.hardwareId]!.mode).toBe("scene_koi");
    expect(readDifferential(all).screenOverrides.B).toEqual(disabled);
  });
});
