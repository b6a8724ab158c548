import { Lock, Power, Settings, Timer } from "lucide-react";
import { useTranslation } from "react-i18next";
import { coreAppearance } from "../appearance/appearance";
import { TileStill } from "../covers/TileStill";
import { formatShortcut } from "../format/shortcut";
import { keyPlatform } from "../format/platform";
import { useSettingsSaver } from "../state/useSettingsSaver";
import { catalogueIndex, quickCovers } from "../tray/quickCovers";
import { MODES } from "../scenes/catalogue";
import "../tray/tray.css";
import type { SnapshotViewProps } from "./viewProps";

const PREVIEW_SECONDS = 15;
const ignore = () => {};

/** The tray panel: state of the lock, lock and preview, quick covers, and a few rows. */
export function TrayView({ snapshot, setSnapshot, client, extension }: SnapshotViewProps) {
  const { t } = useTranslation();
  const { updateSettings } = useSettingsSaver(snapshot, client, setSnapshot);
  const { settings, displays } = snapshot;
  const reference = displays.find((d) => d.isPrimary) ?? displays[0];
  const accessor = extension.screenAppearance ?? coreAppearance;
  const appearance = accessor.get(settings, reference?.hardwareId ?? "");
  const current = MODES[catalogueIndex(appearance.mode)]!;

  // The panel closes first, so it is not left over the shields.
  const lock = (previewSeconds: number | null) => {
    client.trayPanelAction("close").catch(ignore);
    client.lockScreens(previewSeconds, null).catch(ignore);
  };
  const chooseCover = (mode: string) => {
    void updateSettings((latest) => accessor.setAll(latest, { ...appearance, mode }));
  };

  return (
    <div className="tray-panel" data-view="tray">
      <div className="tray-curtain">
        <TileStill appearance={appearance} settings={settings} />
        <div className="tray-curtain-caption">
          <p className="tray-status" data-testid="tray-status">
            {snapshot.lockState.isLocked ? t("app:common.locked") : t("app:common.unlocked")}
          </p>
          <p className="tray-curtain-name" data-testid="tray-cover-name">
            {t(current.labelKey)}
          </p>
        </div>
      </div>
      <button type="button" className="tray-lock" onClick={() => lock(null)}>
        <Lock size={16} aria-hidden="true" />
        {t("app:common.lockAll")}
        {settings.globalShortcut !== "" && (
          <kbd className="tray-keycap">{formatShortcut(settings.globalShortcut, keyPlatform())}</kbd>
        )}
      </button>
      <button type="button" className="tray-preview" onClick={() => lock(PREVIEW_SECONDS)}>
        <Lock size={16} aria-hidden="true" />
        {t("app:lock.preview")}
      </button>
      <div className="tray-curtains">
        <p className="tray-curtains-heading">{t("app:curtain.title")}</p>
        <div className="tray-curtains-row">
          {quickCovers(appearance.mode).map((entry) => (
            <button
              key={entry.id}
              type="button"
              className="tray-curtain-choice"
              aria-label={t(entry.labelKey)}
              title={t(entry.labelKey)}
              aria-pressed={entry.id === current.id}
              onClick={() => chooseCover(entry.id)}
            >
              <TileStill appearance={{ ...appearance, mode: entry.id }} settings={settings} />
            </button>
          ))}
        </div>
      </div>
      <div className="tray-divider" />
      <button type="button" className="tray-row" onClick={() => client.trayPanelAction("open", "auto-lock").catch(ignore)}>
        <Timer size={16} aria-hidden="true" />
        {t("app:autoLock.idleRow")}
        <span className="tray-row-detail" data-testid="tray-idle">
          {settings.idleLockMinutes === null
            ? t("app:common.off")
            : t("app:autoLock.minutes", { count: settings.idleLockMinutes })}
        </span>
      </button>
      <button type="button" className="tray-row" onClick={() => client.trayPanelAction("open").catch(ignore)}>
        <Settings size={16} aria-hidden="true" />
        {t("app:native.open")}
      </button>
      <button type="button" className="tray-row is-quiet" onClick={() => client.trayPanelAction("quit").catch(ignore)}>
        <Power size={16} aria-hidden="true" />
        {t("app:native.quit")}
      </button>
    </div>
  );
}
