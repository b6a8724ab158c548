// A small stand-in for the cover renderer: it draws the disguises and the
// plain fills, and a dark gradient for the animated scenes.
import { DISGUISE_COVERS } from "../disguises";
import type { CurtainSettings, ResolvedCurtainContent } from "../models/records";

export interface CoverRendererProps {
  content: ResolvedCurtainContent;
  settings: CurtainSettings;
  lockedAtMs: number | null;
  displayId: number;
}

export function CoverRenderer({ content, lockedAtMs }: CoverRendererProps) {
  const Disguise = DISGUISE_COVERS[content.mode];
  if (Disguise) return <Disguise lockedAtMs={lockedAtMs} />;
  const fill: Record<string, string> = {
    solid_color: content.solidColorHex,
    pure_blackout: "#000",
    transparent_watch: "transparent",
    frosted_mask: "#121722",
  };
  return (
    <div
      className="absolute inset-0"
      data-cover-mode={content.mode}
      style={{ background: fill[content.mode] ?? "radial-gradient(ellipse at 30% 20%, #1c2b54, #05070d 70%)" }}
    />
  );
}

const SCENES = new Set([
  "scene_mountains", "scene_rain", "scene_sea", "scene_ink", "shader_aurora", "scene_black_hole", "scene_lava",
  "shader_silk", "scene_ascii_waves", "scene_ascii_rain", "scene_ascii_horizon", "scene_ascii_pipes",
  "shader_cyber_grid", "scene_flip_clock", "scene_particle_clock", "scene_koi", "scene_town", "scene_ascii_bonsai",
  "scene_ascii_globe", "scene_ascii_aquarium", "scene_ascii_donut", "scene_bounce", "scene_message",
]);

/** Whether a mode is an animated scene (or the shuffle among them). */
export function isSceneMode(mode: string): boolean {
  return mode === "scene_shuffle" || SCENES.has(mode);
}
