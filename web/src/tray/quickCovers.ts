import { MODES, type ModeEntry } from "../scenes/catalogue";

const QUICK_COUNT = 4;

/** Position of a mode in the gallery order; a mode not in it counts as the first. */
export function catalogueIndex(mode: string): number {
  return Math.max(0, MODES.findIndex((entry) => entry.id === mode));
}

/** The current cover and the next three after it, wrapping round to the start. */
export function quickCovers(mode: string): ModeEntry[] {
  const start = catalogueIndex(mode);
  return Array.from({ length: Math.min(QUICK_COUNT, MODES.length) }, (_, i) => MODES[(start + i) % MODES.length]!);
}
