// The `start` of each scene by id.
import { startAquarium } from "./ascii/aquarium";
import { startBonsai } from "./ascii/bonsai";
import { startCodeRain } from "./ascii/codeRain";
import { startDonut } from "./ascii/donut";
import { startGlobe } from "./ascii/globe";
import { startHorizon } from "./ascii/horizon";
import { startPipes } from "./ascii/pipes";
import { startWaves } from "./ascii/waves";
import { startBounce } from "./canvas/bounce";
import { startFlipClock } from "./canvas/flipClock";
import { startKoi } from "./canvas/koi";
import { startMessage } from "./canvas/message";
import { startParticleClock } from "./canvas/particleClock";
import { startTown } from "./canvas/town";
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
  scene_ascii_waves: startWaves,
  scene_ascii_rain: startCodeRain,
  scene_ascii_horizon: startHorizon,
  scene_ascii_pipes: startPipes,
  scene_ascii_bonsai: startBonsai,
  scene_ascii_globe: startGlobe,
  scene_ascii_aquarium: startAquarium,
  scene_ascii_donut: startDonut,
  scene_flip_clock: startFlipClock,
  scene_particle_clock: startParticleClock,
  scene_koi: startKoi,
  scene_town: startTown,
  scene_bounce: startBounce,
  scene_message: startMessage,
};
