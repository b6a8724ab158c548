import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { keyPlatform } from "../format/platform";
import { formatShortcut, shortcutFromKeyEvent, shortcutKeys } from "../format/shortcut";
import { useTranslateText } from "../i18n/useTranslateText";
import type { Text } from "../models/records";
import { useAsyncAction } from "../state/useAsyncAction";
import { Link } from "./buttons";
import { Notice } from "./feedback";
import { Row } from "./layout";

interface ShortcutEditorProps {
  title: string;
  /** Accelerator, or the empty string for none. */
  value: string;
  problem: Text | null;
  onSave(accelerator: string): Promise<unknown>;
}

/** Shows a shortcut as key caps and records a new one from the keyboard. */
export function ShortcutEditor({ title, value, problem, onSave }: ShortcutEditorProps) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const action = useAsyncAction();
  const [recording, setRecording] = useState(false);
  const platform = keyPlatform();

  useEffect(() => {
    if (!recording) return;
    const capture = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      if (event.key === "Escape") {
        setRecording(false);
        return;
      }
      const accelerator = shortcutFromKeyEvent(event, platform);
      if (accelerator === null) return;
      setRecording(false);
      void action.run(() => onSave(accelerator));
    };
    const stop = () => setRecording(false);
    window.addEventListener("keydown", capture, true);
    window.addEventListener("blur", stop);
    return () => {
      window.removeEventListener("keydown", capture, true);
      window.removeEventListener("blur", stop);
    };
  }, [recording, platform, action.run, onSave]);

  const keys = shortcutKeys(value, platform);
  const label = recording
    ? t("app:shortcut.press")
    : action.busy
      ? t("app:common.saving")
      : value !== ""
        ? formatShortcut(value, platform)
        : t("app:shortcut.record");
  const shown = action.error ?? problem;

  return (
    <div className="settings-shortcut" data-testid="shortcut-editor">
      {value !== "" && (
        <div className="settings-keys" aria-hidden="true">
          {keys.map((key, index) => (
            <kbd key={index} className={index === keys.length - 1 ? "settings-key is-last" : "settings-key"}>
              {key}
            </kbd>
          ))}
        </div>
      )}
      <Row title={title} subtitle={recording ? t("app:shortcut.cancelHint") : undefined}>
        <div className="settings-inline">
          {value !== "" && !recording && (
            <Link disabled={action.busy} onClick={() => void action.run(() => onSave(""))}>
              {t("app:common.clear")}
            </Link>
          )}
          <button
            type="button"
            className={recording ? "settings-button is-outline is-recording" : "settings-button is-outline"}
            disabled={action.busy}
            aria-pressed={recording}
            data-testid="shortcut-record"
            onClick={() => {
              action.clearError();
              setRecording(!recording);
            }}
          >
            {label}
          </button>
        </div>
      </Row>
      {shown !== null && (
        <div className="settings-row-below">
          <Notice tone="error">{translate(shown)}</Notice>
        </div>
      )}
    </div>
  );
}
