import { useMemo } from "react";
import { sceneById } from "../scenes/catalogue";
import { SceneView } from "../scenes/SceneView";
import type { SceneOptions } from "../scenes/types";

// "shader_aurora" is offered as Drapes for windows, so it draws the drapes scene.
const SCENE_OF_THEME: Record<string, string> = {
  shader_aurora: "shader_silk",
  shader_cyber_grid: "shader_cyber_grid",
};

const DOTS = {
  backgroundColor: "#121722",
  backgroundImage: "radial-gradient(circle,#465169 1px,transparent 1.5px)",
  backgroundSize: "22px 22px",
} as const;

function ThemeScene({ sceneId }: { sceneId: string }) {
  const scene = sceneById(sceneId);
  const options = useMemo<SceneOptions | null>(
    () => (scene ? { palette: scene.palettes[0]!, hour12: false, seconds: false, message: "" } : null),
    [scene],
  );
  if (!scene || !options) return null;
  return <SceneView scene={scene} options={options} />;
}

/** What a window cover draws under its bar, by the target's theme. */
export function ThemeLayer({ theme }: { theme: string }) {
  const sceneId = SCENE_OF_THEME[theme];
  return (
    <div className="absolute inset-0" data-theme-layer={theme}>
      {theme === "frosted_obsidian" && <div className="absolute inset-0" style={DOTS} />}
      {sceneId && <ThemeScene sceneId={sceneId} />}
    </div>
  );
}
