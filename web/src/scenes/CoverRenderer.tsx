// What one display's cover shows: a plain fill, a photo, a disguise or a scene.
import { useMemo, type CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import type { CurtainSettings, ResolvedCurtainContent } from "../models/records";
import { allowsTimeOverlay, FALLBACK_SCENE_ID, sceneById } from "./catalogue";
import { characterForm } from "./characters";
import { ClockOverlay } from "./ClockOverlay";
import { coverModeComponent } from "./modeRegistry";
import { readSceneSettings, sceneOptionsFor, type SceneSettings } from "./options";
import { SceneView } from "./SceneView";
import { shufflePick } from "./shuffle";
import type { SceneDefinition } from "./types";
import { useMinuteTick } from "./useMinuteTick";

export interface CoverRendererProps {
  content: ResolvedCurtainContent;
  settings: CurtainSettings;
  lockedAtMs: number | null;
}

const FILL: CSSProperties = { position: "absolute", inset: 0, overflow: "hidden", containerType: "size" };

const DISGUISES = new Set(["decoy_macos_update", "decoy_win_update", "decoy_win_bsod", "decoy_kernel_build"]);

function tintPct(metadata: unknown): number {
  if (typeof metadata !== "object" || metadata === null) return 0;
  const value = (metadata as Record<string, unknown>).transparentTintPct;
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

function ClearCover({ content }: { content: ResolvedCurtainContent }) {
  const { t } = useTranslation();
  const alpha = Math.min(0.75, Math.max(0, tintPct(content.metadata) / 100));
  return (
    <div
      data-cover="transparent_watch"
      style={{ ...FILL, border: "4px solid #5e75a8", background: `rgb(4 8 15 / ${alpha})` }}
    >
      <div
        style={{ position: "absolute", left: 16, top: 16, background: "#101a31", color: "#fff" }}
        className="rounded-md px-3 py-1.5 text-sm"
      >
        {t("app:shield.viewOnly")}
      </div>
    </div>
  );
}

function PhotoCover({ url, fit }: { url: string; fit: string }) {
  const image: CSSProperties = { position: "absolute", inset: 0, width: "100%", height: "100%" };
  return (
    <div data-cover="custom_image" style={{ ...FILL, background: "#000" }}>
      {fit === "blur" && (
        <img
          src={url}
          alt=""
          style={{ ...image, objectFit: "cover", transform: "scale(1.1)", opacity: 0.55, filter: "blur(40px)" }}
        />
      )}
      <img src={url} alt="" style={{ ...image, objectFit: fit === "cover" ? "cover" : "contain" }} />
    </div>
  );
}

function SceneCover({ scene, sceneSettings }: { scene: SceneDefinition; sceneSettings: SceneSettings }) {
  const { t } = useTranslation();
  const shown = sceneSettings.characters[scene.id] ? characterForm(scene) : scene;
  const options = sceneOptionsFor(scene, sceneSettings, t("app:curtain.messageDefault"));
  return (
    <div data-cover={shown.id} style={FILL}>
      <SceneView key={shown.id} scene={shown} options={options} />
    </div>
  );
}

/** The scene a mode draws as, or null for modes that are not scenes. */
function sceneForMode(
  content: ResolvedCurtainContent,
  sceneSettings: SceneSettings,
  shuffleKey: string,
): SceneDefinition | null {
  const mode = content.mode;
  if (mode === "scene_shuffle") return shufflePick(shuffleKey, Date.now(), sceneSettings);
  if (mode === "custom_image") return content.customImageDataUrl ? null : sceneById(FALLBACK_SCENE_ID)!;
  if (["transparent_watch", "pure_blackout", "solid_color", "frosted_mask"].includes(mode)) return null;
  if (DISGUISES.has(mode) || coverModeComponent(mode)) return null;
  return sceneById(mode) ?? sceneById(FALLBACK_SCENE_ID)!;
}

/** Shuffle asks about the scene it plays now. */
function allowsClock(mode: string, scene: SceneDefinition | null): boolean {
  if (mode === "scene_shuffle") return !scene?.isClock;
  return allowsTimeOverlay(mode);
}

export function CoverRenderer({ content, settings, lockedAtMs }: CoverRendererProps) {
  const stored = settings.extensions?.["core.scenes"];
  const sceneSettings = useMemo(() => readSceneSettings(settings), [stored]);
  // Shuffle re-picks at each minute boundary.
  useMinuteTick();
  const mode = content.mode;
  const scene = sceneForMode(content, sceneSettings, content.screenHardwareId);
  const Registered = coverModeComponent(mode);

  let body;
  if (Registered) body = <Registered content={content} lockedAtMs={lockedAtMs} />;
  else if (scene) body = <SceneCover scene={scene} sceneSettings={sceneSettings} />;
  else if (mode === "transparent_watch") body = <ClearCover content={content} />;
  else if (mode === "solid_color") body = <div data-cover={mode} style={{ ...FILL, background: content.solidColorHex || "#090d16" }} />;
  else if (mode === "frosted_mask")
    body = (
      <div
        data-cover={mode}
        style={{
          ...FILL,
          backgroundColor: "#121722",
          backgroundImage: "radial-gradient(circle,#465169 1px,transparent 1.5px)",
          backgroundSize: "28px 28px",
        }}
      />
    );
  else if (mode === "custom_image" && content.customImageDataUrl)
    body = <PhotoCover url={content.customImageDataUrl} fit={content.imageFit} />;
  else body = <div data-cover={mode} style={{ ...FILL, background: "#000" }} />;

  const clock = sceneSettings.showTime && allowsClock(mode, scene);
  return (
    <div data-cover-mode={mode} style={FILL}>
      {body}
      {clock && <ClockOverlay hour12={sceneSettings.hour12} />}
    </div>
  );
}
