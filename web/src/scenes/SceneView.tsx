// A canvas that runs one scene, restarts it after a lost WebGL context comes
// back, and shows black when the scene fails.
import { useEffect, useRef, useState } from "react";
import { colorText } from "./helpers";
import { runFrameLoop } from "./frameLoop";
import type { SceneDefinition, SceneOptions } from "./types";
import { releaseWebGl } from "./webgl";

interface SceneViewProps {
  scene: SceneDefinition;
  options: SceneOptions;
}

const FILL = { position: "absolute", inset: 0, width: "100%", height: "100%" } as const;

export function SceneView({ scene, options }: SceneViewProps) {
  const canvasRef = useRef<HTMLCanvasElement | null>(null);
  const [failed, setFailed] = useState(false);
  const [generation, setGeneration] = useState(0);
  const release = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const { palette, hour12, seconds, message } = options;

  useEffect(() => setFailed(false), [scene, palette, hour12, seconds, message]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || failed) return;
    clearTimeout(release.current);
    const onLost = (event: Event) => event.preventDefault();
    const onRestored = () => setGeneration((n) => n + 1);
    canvas.addEventListener("webglcontextlost", onLost);
    canvas.addEventListener("webglcontextrestored", onRestored);
    const loop = runFrameLoop(canvas, scene, { palette, hour12, seconds, message }, (error) => {
      console.error(`The scene ${scene.id} failed:`, error);
      setFailed(true);
    });
    return () => {
      canvas.removeEventListener("webglcontextlost", onLost);
      canvas.removeEventListener("webglcontextrestored", onRestored);
      loop.stop();
      // Browsers cap live WebGL contexts: give this one back unless the
      // same canvas starts again at once (new options, a remount check).
      release.current = setTimeout(() => releaseWebGl(canvas), 0);
    };
  }, [scene, palette, hour12, seconds, message, failed, generation]);

  if (failed) return <div style={{ ...FILL, background: "#000" }} data-scene-failed={scene.id} aria-hidden="true" />;
  return (
    <canvas
      ref={canvasRef}
      aria-hidden="true"
      data-scene={scene.id}
      style={{ ...FILL, display: "block", background: colorText(palette.colors[0] ?? [0, 0, 0]) }}
    />
  );
}
