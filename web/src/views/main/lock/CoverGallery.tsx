import { Check } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Appearance } from "../../../appearance/appearance";
import { SegmentedChoice } from "../../../controls";
import type { CurtainSettings } from "../../../models/records";
import { GROUP_IDS, GROUP_LABEL_KEYS, MODES, sceneById, type ModeEntry, type ModeGroup } from "../../../scenes/catalogue";
import { colorText } from "../../../scenes/helpers";
import { chosenPalette, readSceneSettings, sceneOptionsFor, withSceneOption } from "../../../scenes/options";
import { scenePoster } from "../../../scenes/poster";
import type { SceneDefinition, SceneOptions } from "../../../scenes/types";
import { CoverPicture } from "./CoverPicture";
import { swatch } from "./swatches";

export const LIVE_AFTER_MS = 220;

type Filter = "all" | ModeGroup;

interface CoverGalleryProps {
  appearance: Appearance;
  settings: CurtainSettings;
  disabled: boolean;
  change(change: Partial<Appearance>): void;
}

/** Every cover as a tile, filtered by group. */
export function CoverGallery({ appearance, settings, disabled, change }: CoverGalleryProps) {
  const { t } = useTranslation();
  const [filter, setFilter] = useState<Filter>("all");
  const groups = GROUP_IDS.filter((group) => MODES.some((mode) => mode.group === group));
  const shown = filter === "all" ? groups.flatMap((group) => MODES.filter((m) => m.group === group)) : MODES.filter((m) => m.group === filter);
  const options = [
    { value: "all" as Filter, text: t("app:curtain.shuffleAll") },
    ...groups.map((group) => ({ value: group as Filter, text: t(GROUP_LABEL_KEYS[group]) })),
  ];

  return (
    <div className="curtain-gallery">
      <SegmentedChoice<Filter> label={t("app:curtain.title")} value={filter} options={options} change={setFilter} />
      <div className="curtain-grid" key={filter}>
        {shown.map((mode, index) => (
          <CoverTile
            key={mode.id}
            mode={mode}
            index={index}
            appearance={appearance}
            settings={settings}
            disabled={disabled}
            choose={() => change({ mode: mode.id })}
          />
        ))}
      </div>
    </div>
  );
}

interface CoverTileProps {
  mode: ModeEntry;
  index: number;
  appearance: Appearance;
  settings: CurtainSettings;
  disabled: boolean;
  choose(): void;
}

function CoverTile({ mode, index, appearance, settings, disabled, choose }: CoverTileProps) {
  const { t } = useTranslation();
  const chosen = appearance.mode === mode.id;
  const tileAppearance = { ...appearance, mode: mode.id };
  const scene = sceneById(mode.id);
  const still = useTileStill(tileAppearance, settings);
  const [live, setLive] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  useEffect(() => {
    if (disabled) setLive(false);
  }, [disabled]);

  return (
    <button
      type="button"
      className={chosen ? "curtain-choice is-chosen" : "curtain-choice"}
      aria-pressed={chosen}
      disabled={disabled}
      data-mode={mode.id}
      style={{ animationDelay: `${(index % 3) * 40}ms` }}
      onClick={choose}
      onPointerEnter={() => {
        if (!scene || disabled) return;
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setLive(true), LIVE_AFTER_MS);
      }}
      onPointerLeave={() => {
        clearTimeout(timer.current);
        setLive(false);
      }}
    >
      <span className="curtain-choice-picture" style={{ background: still }}>
        {live && scene && (
          <CoverPicture
            className="curtain-choice-live"
            appearance={tileAppearance}
            hardwareId=""
            settings={withSceneOption(settings, { showTime: false })}
          />
        )}
      </span>
      <span className="curtain-choice-name">{t(mode.labelKey)}</span>
      {chosen && (
        <span className="curtain-choice-check" aria-hidden="true">
          <Check size={12} strokeWidth={3} />
        </span>
      )}
    </button>
  );
}

/** The CSS background of a tile's still: a scene's poster (its first colour until drawn, black if it fails), else the swatch. */
export function useTileStill(appearance: Appearance, settings: CurtainSettings): string {
  const scene = sceneById(appearance.mode);
  const poster = usePoster(appearance.mode, settings);
  if (!scene) return swatch(appearance);
  if (poster.url) return `center / cover no-repeat url("${poster.url}")`;
  return poster.failed ? "#000" : colorText(chosenPalette(scene, readSceneSettings(settings)).colors[0]!);
}

// Stills are drawn one per task, so opening the gallery never blocks the page.
let stillQueue: Promise<void> = Promise.resolve();
function afterQueue(draw: () => void): void {
  stillQueue = stillQueue.then(() => new Promise<void>((done) => setTimeout(() => {
    draw();
    done();
  }, 0)));
}

/**
 * Only the message scene draws the message; the others keep their poster when
 * the language (and with it the default message) changes.
 */
function posterOptions(scene: SceneDefinition, options: SceneOptions): SceneOptions {
  return scene.id === "scene_message" ? options : { ...options, message: "" };
}

/** A scene's still picture, computed after the tile has been drawn. */
function usePoster(modeId: string, settings: CurtainSettings): { url: string | null; failed: boolean } {
  const { t } = useTranslation();
  const scene = sceneById(modeId);
  const sceneSettings = readSceneSettings(settings);
  const options = scene ? posterOptions(scene, sceneOptionsFor(scene, sceneSettings, t("app:curtain.messageDefault"))) : null;
  const key = options ? JSON.stringify([modeId, options.palette.id, options.hour12, options.seconds, options.message]) : "";
  const [poster, setPoster] = useState<{ key: string; url: string | null } | null>(null);

  useEffect(() => {
    if (!scene || !options) return;
    let active = true;
    afterQueue(() => {
      if (!active) return;
      const url = scenePoster(scene, options);
      if (active) setPoster({ key, url });
    });
    return () => {
      active = false;
    };
  }, [key]);

  if (!poster || poster.key !== key) return { url: null, failed: false };
  return { url: poster.url, failed: poster.url === null };
}
