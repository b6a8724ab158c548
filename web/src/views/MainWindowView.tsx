import { useState } from "react";
import { useTranslation } from "react-i18next";
import { normalizeError, type NormalizedError } from "../i18n/text";
import { usePushNativeTexts } from "../i18n/nativeTexts";
import { useTranslateText } from "../i18n/useTranslateText";
import type { SnapshotViewProps } from "./viewProps";

/** Main settings window (placeholder until its pages arrive). */
export function MainWindowView({ snapshot, client, extension }: SnapshotViewProps) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const [error, setError] = useState<NormalizedError | null>(null);
  usePushNativeTexts(client);

  const lockAll = async () => {
    setError(null);
    try {
      await client.lockScreens(null, null);
    } catch (caught) {
      setError(normalizeError(caught));
    }
  };

  return (
    <main
      className="min-h-screen bg-background p-8 text-foreground"
      data-view="main"
      data-locked={String(snapshot.lockState.isLocked)}
    >
      <h1 className="text-lg font-semibold">{extension.brandTitle ?? "HushCurtain"}</h1>
      <p>{t("app:placeholder.main")}</p>
      <ul data-testid="displays">
        {snapshot.displays.map((display) => (
          <li key={display.hardwareId}>{display.name}</li>
        ))}
      </ul>
      <button type="button" className="mt-4 rounded border px-3 py-1" onClick={lockAll}>
        {t("app:common.lockAll")}
      </button>
      {error !== null && (
        <p role="alert" data-testid="error">
          {translate(error)}
        </p>
      )}
    </main>
  );
}
