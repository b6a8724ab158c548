import { useTranslation } from "react-i18next";
import { macRemainingMinutes } from "./fakeProgress";
import { useFakeProgress } from "./useFakeProgress";
import type { DisguiseProps } from "./types";
import "./disguises.css";

const LOGO_BODY =
  "M85 50C75 42 55 38 40 48C22 60 20 92 32 118C42 140 56 156 70 156C78 156 80 151 88 151C96 151 100 156 108 156" +
  "C122 156 136 136 144 118C132 112 126 100 126 88C126 76 132 68 140 62C132 50 118 44 106 44C98 44 92 48 85 50Z";
const LOGO_LEAF = "M86 40C84 28 92 16 106 12C108 26 100 38 86 40Z";

/** A system update in progress. */
export function MacUpdateDisguise({ lockedAtMs = null }: DisguiseProps) {
  const { t } = useTranslation();
  const progress = useFakeProgress(lockedAtMs, 14, 97, 3000);
  return (
    <div className="hc-disguise hc-mac-update" data-disguise="decoy_macos_update">
      <svg className="hc-mac-logo" viewBox="0 0 170 170" aria-hidden="true">
        <path d={LOGO_BODY} />
        <path d={LOGO_LEAF} />
      </svg>
      <div className="hc-mac-track">
        <div className="hc-mac-fill" data-testid="decoy-progress" style={{ width: `${progress}%` }} />
      </div>
      <p className="hc-mac-remaining">{t("app:decoy.macRemaining", { count: macRemainingMinutes(progress) })}</p>
    </div>
  );
}
