// The `start` of each scene by id.
import { AURORA } from "./shaders/aurora";
import { BLACK_HOLE } from "./shaders/blackHole";
import { INK } from "./shaders/ink";
import { LAVA } from "./shaders/lava";
import { MOUNTAINS } from "./shaders/mountains";
import { RAIN } from "./shaders/rain";
import { SEA } from "./shaders/sea";
import { CYBER_GRID } from "./shaders/cyberGrid";
import { SILK } from "./shaders/silk";
import type { SceneDefinition } from "./types";
import { startShaderScene } from "./webgl";

type Start = SceneDefinition["start"];

const shader =
  (source: string): Start =>
  (canvas, options) =>
    startShaderScene(canvas, options, source);

export const SCENE_STARTS: Record<string, Start> = {
  shader_aurora: shader(AURORA),
  shader_silk: shader(SILK),
  shader_cyber_grid: shader(CYBER_GRID),
  scene_black_hole: shader(BLACK_HOLE),
  scene_lava: shader(LAVA),
  scene_mountains: shader(MOUNTAINS),
  scene_rain: shader(RAIN),
  scene_sea: shader(SEA),
  scene_ink: shader(INK),
};

/** Scenes still without their own drawing start nothing, so their first colour shows. */
export const startNothing: Start = () => null;
