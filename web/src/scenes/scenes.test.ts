import { describe, expect, it } from "vitest";
import { i18n } from "../i18n/setup";
import type { CurtainSettings } from "../models/records";
import { GROUP_LABEL_KEYS, MODES, SCENES, SHADER_SCENE_IDS } from "./catalogue";
import { canvasSize, PIXEL_BUDGET } from "./frameLoop";
import { clockDigits, colorText, drift, hexToRgb, RAIN_GLYPHS, RAMP, RAMP_ALT, sceneHash, seededSequence } from "./helpers";
import { DEFAULT_SCENE_SETTINGS, mergeSceneSettings, sceneOptionsFor, withSceneOption } from "./options";
import { PALETTE_IDS, paletteLabelKey } from "./palettes";
import { shuffleCandidates, shufflePick } from "./shuffle";

describe("scene options", () => {
  it.each([
    ["nothing stored", undefined, {}],
    ["not a record", "all", {}],
    ["one field", { showTime: true }, { showTime: true }],
    ["a stored map replaces the default whole", { palettes: { scene_sea: "night" } }, { palettes: { scene_sea: "night" } }],
    ["ill-typed fields keep their default", { hour12: "yes", shuffleMinutes: -5, shuffleGroup: "birds", message: 7 }, {}],
    ["map entries of the wrong type are dropped", { characters: { shader_aurora: true, scene_sea: "on" } }, { characters: { shader_aurora: true } }],
    ["every field", { palettes: {}, characters: {}, showTime: true, hour12: true, seconds: true, message: "hi", shuffleGroup: "clock", shuffleMinutes: 5 },
      { showTime: true, hour12: true, seconds: true, message: "hi", shuffleGroup: "clock", shuffleMinutes: 5 }],
  ])("merges %s over the defaults", (_name, stored, expected) => {
    expect(mergeSceneSettings(stored)).toEqual({ ...DEFAULT_SCENE_SETTINGS, ...expected });
  });

  it("writes the merged record plus the change and keeps other extension records", () => {
    const settings = { extensions: { "apex.hotspot": { on: true }, "core.scenes": { seconds: true } } } as unknown as CurtainSettings;
    const next = withSceneOption(settings, { hour12: true });
    expect(next.extensions["apex.hotspot"]).toEqual({ on: true });
    expect(next.extensions["core.scenes"]).toEqual({ ...DEFAULT_SCENE_SETTINGS, seconds: true, hour12: true });
  });

  it("picks the chosen palette, the first for unknown ids, and the default message for blank text", () => {
    const sea = SCENES.find((s) => s.id === "scene_sea")!;
    const chosen = sceneOptionsFor(sea, mergeSceneSettings({ palettes: { scene_sea: "night" }, message: "  hello " }), "Back soon");
    expect([chosen.palette.id, chosen.palette.hour, chosen.message]).toEqual(["night", 22.3, "hello"]);
    const fallback = sceneOptionsFor(sea, mergeSceneSettings({ palettes: { scene_sea: "violet" }, message: "   " }), "Back soon");
    expect([fallback.palette.id, fallback.message]).toEqual(["now", "Back soon"]);
  });
});

describe("shuffle pick", () => {
  const minutes = (n: number) => n * 60_000;
  it.each([
    ["slot 0, no offset", "", 0, "all", 10, "scene_mountains"],
    ["the next slot jumps five places", "", minutes(10), "all", 10, "scene_black_hole"],
    ["slot 2 of ten-minute slots", "", minutes(25), "all", 10, "scene_ascii_horizon"],
    ["offset from the id's code units (65 + 66)", "AB", 0, "all", 10, "scene_bounce"],
    ["one-minute slots", "", minutes(3), "all", 1, "scene_koi"],
    ["clock group, even slot", "", 0, "clock", 10, "scene_flip_clock"],
    ["clock group, odd slot", "", minutes(10), "clock", 10, "scene_particle_clock"],
    ["scenery group", "", minutes(10), "scenery", 10, "scene_rain"],
  ] as const)("%s", (_name, key, now, group, every, expected) => {
    expect(shufflePick(key, now, { shuffleGroup: group, shuffleMinutes: every }).id).toBe(expected);
  });

  it("never plays the message scene and keeps catalogue order", () => {
    const all = shuffleCandidates("all").map((s) => s.id);
    expect(all).toHaveLength(22);
    expect(all).not.toContain("scene_message");
    expect(all).toEqual(SCENES.map((s) => s.id).filter((id) => id !== "scene_message"));
  });

  it("usually shows different scenes on two displays at once", () => {
    const settings = { shuffleGroup: "all", shuffleMinutes: 10 } as const;
    const a = shufflePick("37D8832A-2D66-02CA-B9F7-8F30A301B230", minutes(40), settings);
    const b = shufflePick("5C2D1B9E-1111-4A3C-9E0F-0A0B0C0D0E0F", minutes(40), settings);
    expect(a.id).not.toBe(b.id);
  });
});

describe("drawing helpers", () => {
  it.each([
    [[1, 0.5, 0] as const, undefined, "rgb(255 128 0 / 1)"],
    [[0.2, 0.4, 1.2] as const, 0.5, "rgb(51 102 255 / 0.5)"],
    [[-0.1, 0, 0] as const, 0, "rgb(0 0 0 / 0)"],
  ])("writes %j at %s as %s", (color, alpha, text) => {
    expect(colorText(color, alpha)).toBe(text);
  });

  it("reads hex colours as fractions", () => {
    expect(hexToRgb("#ff8000")).toEqual([1, 128 / 255, 0]);
  });

  it("hashes repeatably into [0, 1)", () => {
    expect(sceneHash(0)).toBeCloseTo(0.7068252226, 6);
    expect(sceneHash(1)).toBeCloseTo(0.6855896019, 6);
    expect(sceneHash(-3.5)).toBeCloseTo(0.8383610884, 6);
  });

  it.each([
    [1, 131, [0.3101862915791571, 0.9719640763942152, 0.4398172181099653]],
    [1, 97, [0.6535618111956865, 0.6913779883179814, 0.4143514314200729]],
    [7, 97, [0.2940613958053291, 0.03904336970299482, 0.5408913951832801]],
  ])("draws the seeded sequence of seed %i, constant %i", (seed, constant, expected) => {
    const next = seededSequence(seed, constant);
    expect([next(), next(), next()]).toEqual(expected);
  });

  it.each([
    [new Date(2026, 0, 1, 0, 5, 9), false, { hours: "00", minutes: "05", seconds: "09" }],
    [new Date(2026, 0, 1, 0, 5, 9), true, { hours: "12", minutes: "05", seconds: "09" }],
    [new Date(2026, 0, 1, 18, 12, 36), true, { hours: "6", minutes: "12", seconds: "36" }],
    [new Date(2026, 0, 1, 9, 0, 0), false, { hours: "09", minutes: "00", seconds: "00" }],
  ])("writes the clock digits of %s (12-hour %s)", (now, hour12, digits) => {
    expect(clockDigits(now, hour12)).toEqual(digits);
  });

  it.each([
    [0, [0, 10]],
    // A quarter turn of the sideways period, then half a turn of the downward one.
    [(97 * Math.PI) / 2, [10, 10 * Math.cos((97 * Math.PI) / 142)]],
    [71 * Math.PI, [10 * Math.sin((71 * Math.PI) / 97), -10]],
    [1000, [10 * Math.sin(1000 / 97), 10 * Math.cos(1000 / 71)]],
  ])("drifts slowly: at t = %d by %j", (t, [x, y]) => {
    const [dx, dy] = drift(t, 10);
    expect(dx).toBeCloseTo(x!, 9);
    expect(dy).toBeCloseTo(y!, 9);
  });

  it("holds the ramps and the 52 rain glyphs", () => {
    expect([RAMP.length, RAMP[0], RAMP_ALT.length]).toEqual([12, " ", 12]);
    expect([...RAIN_GLYPHS]).toHaveLength(52);
    expect(RAIN_GLYPHS.slice(-18)).toBe("0123456789Z:=*+-<>");
  });
});

describe("pixel budget", () => {
  it.each([
    ["5K display at scale 2", 5120, 2880, 2, 2, [2560, 1440]],
    ["capped by the scene", 1512, 982, 2, 0.75, [1134, 737]],
    ["capped by the device", 800, 600, 1, 2, [800, 600]],
    ["unknown device ratio", 800, 600, 0, 2, [800, 600]],
    ["no layout", 0, 0, 2, 2, [1, 1]],
    ["3000 x 2000 at scale 2, rounding would pass the budget", 3000, 2000, 2, 2, [2351, 1567]],
  ])("%s", (_name, width, height, ratio, cap, expected) => {
    const size = canvasSize(width, height, ratio, cap);
    expect([size.width, size.height]).toEqual(expected);
    expect(size.width * size.height).toBeLessThanOrEqual(PIXEL_BUDGET);
  });
});

describe("catalogue", () => {
  it("lists 33 modes, 23 scenes in order, nine of them shaders", () => {
    expect(MODES).toHaveLength(33);
    expect(new Set(MODES.map((m) => m.id)).size).toBe(33);
    expect(SCENES.map((s) => s.id)).toEqual(MODES.slice(0, 23).map((m) => m.id));
    expect(SHADER_SCENE_IDS.every((id) => SCENES.some((s) => s.id === id))).toBe(true);
    expect(SCENES.filter((s) => s.isClock).map((s) => s.id)).toEqual(["scene_flip_clock", "scene_particle_clock"]);
    expect(SCENES.filter((s) => s.showsTime).map((s) => s.id)).toEqual(["scene_sea", "scene_flip_clock", "scene_particle_clock", "scene_town"]);
  });

  it("names every label, group and palette in both languages", () => {
    const keys = [
      ...MODES.map((m) => m.labelKey),
      ...Object.values(GROUP_LABEL_KEYS),
      ...PALETTE_IDS.map(paletteLabelKey),
      "app:curtain.messageDefault",
    ];
    for (const language of ["en", "zh-Hans"]) {
      const t = i18n.getFixedT(language);
      for (const key of keys) expect(i18n.exists(key, { lng: language }), `${key} ${language}`).toBe(true);
      expect(t("app:curtain.messageDefault")).not.toBe("");
    }
    const used = new Set(SCENES.flatMap((s) => s.palettes.map((p) => p.id)));
    expect([...used].sort()).toEqual([...PALETTE_IDS]);
  });

  it("labels every palette in both languages", () => {
    const labels = {
      en: ["Amber", "Blue", "Cream", "Dark", "Dawn", "Day", "Dusk", "Gray", "Green", "Jade", "Neon", "Night",
        "Follow the clock", "Orange", "Paper", "Colorful", "Red", "Rose", "Violet"],
      "zh-Hans": ["琥珀", "蓝", "奶油", "深色", "黎明", "白天", "黄昏", "灰", "绿", "青玉", "霓虹", "夜晚",
        "跟随时间", "橙", "宣纸", "多彩", "红", "玫瑰", "紫"],
    };
    for (const [language, expected] of Object.entries(labels)) {
      const t = i18n.getFixedT(language);
      expect(PALETTE_IDS.map((id) => t(paletteLabelKey(id))), language).toEqual(expected);
    }
  });
});
