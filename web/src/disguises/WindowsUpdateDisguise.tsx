import { useTranslation } from "react-i18next";
import { useFakeProgress } from "./useFakeProgress";
import type { DisguiseProps } from "./types";
import "./disguises.css";

const DOTS = 5;
const DOT_DELAY_MS = 240;

/** The other system's update in progress, with its orbiting dots. */
export function WindowsUpdateDisguise({ lockedAtMs = null }: DisguiseProps) {
  const { t } = useTranslation();
  const percent = Math.floor(useFakeProgress(lockedAtMs, 9, 99, 2500));
  return (
    <div className="hc-disguise hc-win-update hc-windows-font" data-disguise="decoy_win_update">
      <div className="hc-winring" aria-hidden="true">
        {Array.from({ length: DOTS }, (_, k) => (
          <div key={k} className="hc-winring-dot" style={{ animationDelay: `${k * DOT_DELAY_MS}ms` }} />
        ))}
      </div>
      <div className="hc-win-update-text">
        <p data-testid="decoy-progress">{t("app:decoy.windowsProgress", { percent })}</p>
        <p>{t("app:decoy.windowsKeepOn")}</p>
      </div>
    </div>
  );
}
