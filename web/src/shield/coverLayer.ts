// The one place the lock screen takes its cover renderer from.
import { sceneById } from "../scenes/catalogue";

export { CoverRenderer } from "../scenes/CoverRenderer";

/** Whether a mode is an animated scene (or the shuffle among them). */
export function isSceneMode(mode: string): boolean {
  return mode === "scene_shuffle" || sceneById(mode) !== undefined;
}
