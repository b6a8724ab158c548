import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Appearance } from "../appearance/screenAppearance";
import { sceneById } from "../scenes/catalogue";
import { colorText } from "../scenes/helpers";
import { sceneOptionsFor, type SceneSettings } from "../scenes/options";
import { scenePoster } from "../scenes/poster";
import type { SceneDefinition } from "../scenes/types";
import { swatchStyle } from "./swatches";

const FILL = "absolute inset-0 h-full w-full";

function ScenePoster({ scene, sceneSettings }: { scene: SceneDefinition; sceneSettings: SceneSettings }) {
  const { t } = useTranslation();
  const options = sceneOptionsFor(scene, sceneSettings, t("app:curtain.messageDefault"));
  const key = JSON.stringify([scene.id, options.palette.id, options.hour12, options.seconds, options.message]);
  const [poster, setPoster] = useState<{ key: string; url: string | null } | null>(null);
  // Drawn after the tile is shown, so opening a list of tiles does not block.
  useEffect(() => {
    let live = true;
    const timer = window.setTimeout(() => {
      const url = scenePoster(scene, options);
      if (live) setPoster({ key, url });
    }, 0);
    return () => {
      live = false;
      window.clearTimeout(timer);
    };
    // The key names everything the picture depends on.
  }, [key]);
  if (poster?.key !== key) return <div className={FILL} style={{ background: colorText(options.palette.colors[0] ?? [0, 0, 0]) }} />;
  if (poster.url === null) return <div className={`${FILL} bg-black`} />;
  return <img className={`${FILL} object-cover`} src={poster.url} alt="" draggable={false} />;
}

function DisguiseMarks({ mode }: { mode: string }) {
  if (mode === "decoy_macos_update")
    return (
      <div className="flex h-full flex-col items-center justify-center gap-2">
        <span className="size-2 rounded-full bg-white" />
        <span className="h-0.5 w-1/4 rounded bg-white" />
      </div>
    );
  if (mode === "decoy_win_update")
    return (
      <div className="flex h-full flex-col items-center justify-center gap-2">
        <span className="size-3 rounded-full border-2 border-white" />
        <span className="h-0.5 w-1/4 rounded bg-white" />
      </div>
    );
  if (mode === "decoy_win_bsod")
    return (
      <div className="flex h-full flex-col justify-center gap-1 pl-[14%]">
        <span className="size-2 bg-white" />
        <span className="h-0.5 w-1/2 bg-white" />
        <span className="h-0.5 w-1/3 bg-white" />
        <span className="mt-1 size-2.5 bg-white" />
      </div>
    );
  return null;
}

/** The still picture of an appearance: a scene's poster, or the mode's swatch. */
export function TileStill({ appearance, sceneSettings }: { appearance: Appearance; sceneSettings: SceneSettings }) {
  const scene = sceneById(appearance.mode);
  return (
    <div className="absolute inset-0 overflow-hidden" data-still={appearance.mode} aria-hidden="true">
      {scene ? (
        <ScenePoster scene={scene} sceneSettings={sceneSettings} />
      ) : (
        <div className={FILL} style={swatchStyle(appearance)}>
          <DisguiseMarks mode={appearance.mode} />
        </div>
      )}
    </div>
  );
}
