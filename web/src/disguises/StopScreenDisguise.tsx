import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { STOP_CODE_SIZE, stopCodeModules } from "./stopCode";
import { useFakeProgress } from "./useFakeProgress";
import type { DisguiseProps } from "./types";
import "./disguises.css";

const STOP_CODE = "CRITICAL_PROCESS_DIED";
const QUIET = 2;

function StopCodePicture() {
  const modules = useMemo(() => stopCodeModules(), []);
  const box = STOP_CODE_SIZE + 2 * QUIET;
  return (
    <svg className="hc-bsod-code" viewBox={`${-QUIET} ${-QUIET} ${box} ${box}`} aria-hidden="true">
      <rect x={-QUIET} y={-QUIET} width={box} height={box} fill="#fff" />
      {modules.flatMap((line, row) =>
        line.map((dark, col) =>
          dark ? <rect key={`${row}-${col}`} x={col} y={row} width={1} height={1} fill="#0078d7" /> : null,
        ),
      )}
    </svg>
  );
}

/** The other system's stop-error screen. */
export function StopScreenDisguise({ lockedAtMs = null }: DisguiseProps) {
  const { t } = useTranslation();
  const percent = Math.floor(useFakeProgress(lockedAtMs, 0, 100, 2000));
  return (
    <div className="hc-disguise hc-bsod hc-windows-font" data-disguise="decoy_win_bsod">
      <p className="hc-bsod-face">:(</p>
      <p className="hc-bsod-message">{t("app:decoy.bsodMessage")}</p>
      <p className="hc-bsod-progress" data-testid="decoy-progress">
        {t("app:decoy.bsodProgress", { percent })}
      </p>
      <div className="hc-bsod-details">
        <StopCodePicture />
        <div className="hc-bsod-lines">
          <p>{t("app:decoy.bsodMoreInfo")}</p>
          <p>{t("app:decoy.bsodSupport")}</p>
          <p>{t("app:decoy.bsodStopCode", { code: STOP_CODE })}</p>
        </div>
      </div>
    </div>
  );
}
