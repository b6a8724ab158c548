import { useTranslation } from "react-i18next";
import { Row, Select, SwitchRow, TextField } from "../../../controls";
import { allowsTimeOverlay, sceneById } from "../../../scenes/catalogue";
import { colorText } from "../../../scenes/helpers";
import { paletteLabelKey } from "../../../scenes/palettes";
import { chosenPalette, type SceneChange, type SceneSettings, type ShuffleGroup } from "../../../scenes/options";
import { useDebouncedValue } from "../../../state/useDebouncedValue";

export const MESSAGE_LIMIT = 60;
const SHUFFLE_GROUPS: readonly ShuffleGroup[] = ["all", "scenery", "motion", "clock", "fun"];
const SHUFFLE_MINUTES = [1, 5, 10, 30, 60];

interface SceneOptionsProps {
  mode: string;
  options: SceneSettings;
  disabled: boolean;
  /** Returns its save, so a refused message snaps back. */
  change(change: SceneChange): unknown;
}

/** The scene options shared by every display, each under its own condition. */
export function SceneOptions({ mode, options, disabled, change }: SceneOptionsProps) {
  const { t } = useTranslation();
  const scene = sceneById(mode);
  const isClock = scene?.isClock === true;
  const timeOverlay = allowsTimeOverlay(mode);
  const groupLabel = (group: ShuffleGroup) => (group === "all" ? t("app:curtain.shuffleAll") : t(`app:curtain.group.${group}`));

  return (
    <>
      {scene && scene.palettes.length > 1 && (
        <div className="settings-row">
          <span className="settings-row-title">{t("app:curtain.style")}</span>
          <div className="curtain-styles" role="radiogroup" aria-label={t("app:curtain.style")}>
            {scene.palettes.map((palette) => {
              const checked = chosenPalette(scene, options).id === palette.id;
              const colors = palette.colors.slice(0, 4).map((c) => colorText(c)).join(",");
              return (
                <button
                  key={palette.id}
                  type="button"
                  role="radio"
                  aria-checked={checked}
                  className={checked ? "curtain-style is-checked" : "curtain-style"}
                  disabled={disabled}
                  onClick={() => change((saved) => ({ palettes: { ...saved.palettes, [scene.id]: palette.id } }))}
                >
                  <span className="curtain-style-swatch" style={{ background: `linear-gradient(160deg,${colors})` }} />
                  <span className="curtain-style-name">{t(paletteLabelKey(palette.id))}</span>
                </button>
              );
            })}
          </div>
        </div>
      )}
      {mode === "scene_message" && (
        <MessageRow value={options.message} disabled={disabled} change={(message) => change({ message })} />
      )}
      {mode === "scene_shuffle" && (
        <>
          <Row title={t("app:curtain.shuffleGroup")}>
            <Select
              label={t("app:curtain.shuffleGroup")}
              value={options.shuffleGroup}
              disabled={disabled}
              options={SHUFFLE_GROUPS.map((group) => ({ value: group, text: groupLabel(group) }))}
              change={(shuffleGroup) => change({ shuffleGroup })}
            />
          </Row>
          <Row title={t("app:curtain.shuffleEvery")}>
            <Select
              label={t("app:curtain.shuffleEvery")}
              value={String(options.shuffleMinutes)}
              disabled={disabled}
              options={SHUFFLE_MINUTES.map((count) => ({ value: String(count), text: t("app:curtain.shuffleMinutes", { count }) }))}
              change={(minutes) => change({ shuffleMinutes: Number(minutes) })}
            />
          </Row>
        </>
      )}
      {scene && !mode.startsWith("scene_ascii") && (
        <SwitchRow
          title={t("app:curtain.inCharacters")}
          checked={options.characters[scene.id] === true}
          disabled={disabled}
          change={(on) => change((saved) => ({ characters: { ...saved.characters, [scene.id]: on } }))}
        />
      )}
      {timeOverlay && (
        <SwitchRow title={t("app:curtain.showTime")} checked={options.showTime} disabled={disabled} change={(showTime) => change({ showTime })} />
      )}
      {(isClock || mode === "scene_shuffle" || (timeOverlay && options.showTime)) && (
        <SwitchRow title={t("app:curtain.hour24")} checked={!options.hour12} disabled={disabled} change={(on) => change({ hour12: !on })} />
      )}
      {isClock && (
        <SwitchRow title={t("app:curtain.seconds")} checked={options.seconds} disabled={disabled} change={(seconds) => change({ seconds })} />
      )}
    </>
  );
}

function MessageRow({ value, disabled, change }: { value: string; disabled: boolean; change(value: string): unknown }) {
  const { t } = useTranslation();
  const [local, setLocal] = useDebouncedValue(value, change);
  return (
    <Row title={t("app:curtain.messageText")} subtitle={t("app:curtain.messageHint")}>
      <TextField
        label={t("app:curtain.messageText")}
        value={local}
        placeholder={t("app:curtain.messageDefault")}
        disabled={disabled}
        change={(text) => setLocal(Array.from(text).slice(0, MESSAGE_LIMIT).join(""))}
        testId="scene-message"
      />
    </Row>
  );
}
