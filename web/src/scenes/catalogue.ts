// Every cover mode, and the scene catalogue in its fixed order (shuffling
// depends on the order).
import { PALETTES } from "./palettes";
import { SCENE_STARTS } from "./sceneStarts";
import type { SceneDefinition, SceneGroup } from "./types";

export type ModeGroup = SceneGroup | "disguise" | "basic";

export interface ModeEntry {
  id: string;
  labelKey: string;
  group: ModeGroup;
}

type SceneRow = [id: string, labelKey: string, group: SceneGroup, fps: number, maxScale: number, posterTime: number, flags?: "time" | "clock"];

const SCENE_ROWS: readonly SceneRow[] = [
  ["scene_mountains", "app:curtain.mountains", "scenery", 30, 1, 40],
  ["scene_rain", "app:curtain.rain", "scenery", 30, 0.8, 12],
  ["scene_sea", "app:curtain.sea", "scenery", 30, 1, 20, "time"],
  ["scene_ink", "app:curtain.ink", "scenery", 24, 0.8, 30],
  ["shader_aurora", "app:curtain.aurora", "motion", 45, 1.5, 6],
  ["scene_black_hole", "app:curtain.blackHole", "motion", 30, 0.75, 9],
  ["scene_lava", "app:curtain.lava", "motion", 30, 0.8, 31],
  ["shader_silk", "app:curtain.silk", "motion", 30, 1.5, 0],
  ["scene_ascii_waves", "app:curtain.asciiWaves", "motion", 30, 2, 8],
  ["scene_ascii_rain", "app:curtain.asciiRain", "motion", 30, 2, 14],
  ["scene_ascii_horizon", "app:curtain.asciiHorizon", "motion", 30, 2, 6],
  ["scene_ascii_pipes", "app:curtain.asciiPipes", "motion", 30, 2, 30],
  ["shader_cyber_grid", "app:curtain.grid", "motion", 45, 1.5, 0],
  ["scene_flip_clock", "app:curtain.flipClock", "clock", 30, 1.5, 0, "clock"],
  ["scene_particle_clock", "app:curtain.particleClock", "clock", 30, 1, 4, "clock"],
  ["scene_koi", "app:curtain.koi", "fun", 30, 1, 5],
  ["scene_town", "app:curtain.town", "fun", 20, 1, 7, "time"],
  ["scene_ascii_bonsai", "app:curtain.asciiBonsai", "fun", 20, 2, 44],
  ["scene_ascii_globe", "app:curtain.asciiGlobe", "fun", 24, 2, 14],
  ["scene_ascii_aquarium", "app:curtain.asciiAquarium", "fun", 24, 2, 30],
  ["scene_ascii_donut", "app:curtain.asciiDonut", "fun", 30, 2, 3],
  ["scene_bounce", "app:curtain.bounce", "fun", 45, 1, 4],
  ["scene_message", "app:curtain.message", "fun", 20, 1, 2],
];

const OTHER_MODES: readonly ModeEntry[] = [
  { id: "decoy_macos_update", labelKey: "app:curtain.macUpdate", group: "disguise" },
  { id: "decoy_win_update", labelKey: "app:curtain.windowsUpdate", group: "disguise" },
  { id: "decoy_win_bsod", labelKey: "app:curtain.windowsBsod", group: "disguise" },
  { id: "decoy_kernel_build", labelKey: "app:curtain.terminal", group: "disguise" },
  { id: "scene_shuffle", labelKey: "app:curtain.shuffle", group: "basic" },
  { id: "custom_image", labelKey: "app:curtain.image", group: "basic" },
  { id: "solid_color", labelKey: "app:curtain.color", group: "basic" },
  { id: "frosted_mask", labelKey: "app:curtain.dots", group: "basic" },
  { id: "pure_blackout", labelKey: "app:curtain.black", group: "basic" },
  { id: "transparent_watch", labelKey: "app:curtain.clear", group: "basic" },
];

/** The 23 scenes in catalogue order. */
export const SCENES: readonly SceneDefinition[] = SCENE_ROWS.map(
  ([id, , group, fps, maxScale, posterTime, flags]) => ({
    id,
    group,
    fps,
    maxScale,
    posterTime,
    ...(flags ? { showsTime: true } : {}),
    ...(flags === "clock" ? { isClock: true } : {}),
    palettes: PALETTES[id]!,
    start: SCENE_STARTS[id]!,
  }),
);

/** All 33 modes in gallery order, with label keys and groups. */
export const MODES: readonly ModeEntry[] = [
  ...SCENE_ROWS.map(([id, labelKey, group]) => ({ id, labelKey, group })),
  ...OTHER_MODES,
];

export const GROUP_IDS: readonly ModeGroup[] = ["scenery", "motion", "clock", "fun", "disguise", "basic"];
export const GROUP_LABEL_KEYS: Record<ModeGroup, string> = {
  scenery: "app:curtain.group.scenery",
  motion: "app:curtain.group.motion",
  clock: "app:curtain.group.clock",
  fun: "app:curtain.group.fun",
  disguise: "app:curtain.group.disguise",
  basic: "app:curtain.group.basic",
};

export const DISGUISE_MODES: readonly string[] = OTHER_MODES.filter((m) => m.group === "disguise").map((m) => m.id);

/** Ids of the shader-drawn scenes. */
export const SHADER_SCENE_IDS: readonly string[] = [
  "scene_mountains", "scene_rain", "scene_sea", "scene_ink", "shader_aurora",
  "scene_black_hole", "scene_lava", "shader_silk", "shader_cyber_grid",
];

const byId = new Map(SCENES.map((scene) => [scene.id, scene]));
const modesById = new Map(MODES.map((mode) => [mode.id, mode]));

export function sceneById(id: string): SceneDefinition | undefined {
  return byId.get(id);
}

export function modeById(id: string): ModeEntry | undefined {
  return modesById.get(id);
}

export function isCoreMode(id: string): boolean {
  return modesById.has(id);
}

/** The character form can be chosen for every scene not drawn with characters already. */
export function offersCharacters(sceneId: string): boolean {
  return !sceneId.startsWith("scene_ascii");
}

export const FALLBACK_SCENE_ID = "shader_aurora";

const TIME_OVERLAY_BASICS = new Set(["scene_shuffle", "custom_image", "solid_color", "frosted_mask"]);

/**
 * Whether a mode may show the clock overlay: scenes that are not clocks
 * (nor the message), and a few plain covers. A mode that only falls back to
 * the default scene does not.
 */
export function allowsTimeOverlay(mode: string): boolean {
  const scene = sceneById(mode);
  if (scene) return !scene.isClock && mode !== "scene_message";
  return TIME_OVERLAY_BASICS.has(mode);
}
