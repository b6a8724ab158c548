// The "core.scenes" settings record: read merged over its defaults, written whole.
import type { CurtainSettings } from "../models/records";
import type { Palette, SceneDefinition, SceneOptions } from "./types";

export const SCENE_OPTIONS_KEY = "core.scenes";

export type ShuffleGroup = "all" | "scenery" | "motion" | "clock" | "fun";

export interface SceneSettings {
  palettes: Record<string, string>;
  characters: Record<string, boolean>;
  showTime: boolean;
  hour12: boolean;
  seconds: boolean;
  message: string;
  shuffleGroup: ShuffleGroup;
  shuffleMinutes: number;
}

export const DEFAULT_SCENE_SETTINGS: SceneSettings = {
  palettes: {},
  characters: {},
  showTime: false,
  hour12: false,
  seconds: false,
  message: "",
  shuffleGroup: "all",
  shuffleMinutes: 10,
};

const SHUFFLE_GROUPS: readonly string[] = ["all", "scenery", "motion", "clock", "fun"];

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function mapOf<T>(value: unknown, keep: (entry: unknown) => entry is T): Record<string, T> | undefined {
  if (!isRecord(value)) return undefined;
  return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, T] => keep(entry[1])));
}

/** The stored record merged field by field over the defaults; ill-typed fields keep their default. */
export function mergeSceneSettings(stored: unknown): SceneSettings {
  const merged: SceneSettings = { ...DEFAULT_SCENE_SETTINGS };
  if (!isRecord(stored)) return merged;
  const palettes = mapOf(stored.palettes, (v): v is string => typeof v === "string");
  if (palettes) merged.palettes = palettes;
  const characters = mapOf(stored.characters, (v): v is boolean => typeof v === "boolean");
  if (characters) merged.characters = characters;
  for (const flag of ["showTime", "hour12", "seconds"] as const) {
    if (typeof stored[flag] === "boolean") merged[flag] = stored[flag];
  }
  if (typeof stored.message === "string") merged.message = stored.message;
  if (typeof stored.shuffleGroup === "string" && SHUFFLE_GROUPS.includes(stored.shuffleGroup)) {
    merged.shuffleGroup = stored.shuffleGroup as ShuffleGroup;
  }
  if (typeof stored.shuffleMinutes === "number" && Number.isFinite(stored.shuffleMinutes) && stored.shuffleMinutes > 0) {
    merged.shuffleMinutes = stored.shuffleMinutes;
  }
  return merged;
}

export function readSceneSettings(settings: CurtainSettings): SceneSettings {
  return mergeSceneSettings(settings.extensions?.[SCENE_OPTIONS_KEY]);
}

/**
 * A change of the scene options, or a function that makes it from the options
 * being saved (so a change to one entry of a map keeps the others).
 */
export type SceneChange = Partial<SceneSettings> | ((current: SceneSettings) => Partial<SceneSettings>);

/** Settings with "core.scenes" replaced by the merged record plus the change. */
export function withSceneOption(settings: CurtainSettings, change: SceneChange): CurtainSettings {
  const current = readSceneSettings(settings);
  const changed = typeof change === "function" ? change(current) : change;
  return {
    ...settings,
    extensions: { ...settings.extensions, [SCENE_OPTIONS_KEY]: { ...current, ...changed } },
  };
}

/** The chosen palette of a scene; unknown or missing ids mean its first. */
export function chosenPalette(scene: SceneDefinition, sceneSettings: SceneSettings): Palette {
  const id = sceneSettings.palettes[scene.id];
  return scene.palettes.find((p) => p.id === id) ?? scene.palettes[0]!;
}

/** The options a scene starts with; a blank message becomes the translated default. */
export function sceneOptionsFor(
  scene: SceneDefinition,
  sceneSettings: SceneSettings,
  defaultMessage: string,
): SceneOptions {
  const message = sceneSettings.message.trim();
  return {
    palette: chosenPalette(scene, sceneSettings),
    hour12: sceneSettings.hour12,
    seconds: sceneSettings.seconds,
    message: message === "" ? defaultMessage : message,
  };
}
