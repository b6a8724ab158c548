// Which scene "scene_shuffle" shows on a display at a given time.
import { SCENES } from "./catalogue";
import type { SceneSettings } from "./options";
import type { SceneDefinition } from "./types";

export function shuffleCandidates(group: SceneSettings["shuffleGroup"]): SceneDefinition[] {
  return SCENES.filter((scene) => scene.id !== "scene_message" && (group === "all" || scene.group === group));
}

/** Displays differ by their id's code units; each slot jumps five places through the list. */
export function shufflePick(
  displayKey: string,
  nowMs: number,
  sceneSettings: Pick<SceneSettings, "shuffleGroup" | "shuffleMinutes">,
): SceneDefinition {
  const candidates = shuffleCandidates(sceneSettings.shuffleGroup);
  const slot = Math.floor(nowMs / (sceneSettings.shuffleMinutes * 60_000));
  let offset = 0;
  for (let i = 0; i < displayKey.length; i++) offset += displayKey.charCodeAt(i);
  const step = candidates.length % 5 === 0 ? 1 : 5;
  const index = (((slot * step + offset) % candidates.length) + candidates.length) % candidates.length;
  return candidates[index]!;
}
