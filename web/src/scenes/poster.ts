// Still pictures of scenes for the gallery, cached for the life of the page.
import type { SceneDefinition, SceneOptions } from "./types";
import { releaseWebGl } from "./webgl";

export const POSTER_WIDTH = 320;
export const POSTER_HEIGHT = 200;

const cache = new Map<string, string | null>();

/** The fixed instant every poster shows: 1 January 2026, 18:12:36 local time. */
export const posterInstant = () => new Date(2026, 0, 1, 18, 12, 36);

/** A 320 x 200 JPEG data URL of the scene at its poster time, or null when it cannot be drawn. */
export function scenePoster(scene: SceneDefinition, options: SceneOptions): string | null {
  const key = JSON.stringify([scene.id, options.palette.id, options.hour12, options.seconds, options.message]);
  const known = cache.get(key);
  if (known !== undefined) return known;
  const canvas = document.createElement("canvas");
  canvas.width = POSTER_WIDTH;
  canvas.height = POSTER_HEIGHT;
  let picture: string | null = null;
  try {
    const instance = scene.start(canvas, options);
    if (!instance) throw new Error("no drawing context");
    try {
      instance.draw({ time: scene.posterTime, now: posterInstant(), width: POSTER_WIDTH, height: POSTER_HEIGHT, still: true });
      picture = canvas.toDataURL("image/jpeg", 0.85);
    } finally {
      instance.dispose?.();
    }
  } catch (error) {
    console.error(`No picture of the scene ${scene.id}:`, error);
    picture = null;
  } finally {
    releaseWebGl(canvas);
  }
  cache.set(key, picture);
  return picture;
}
