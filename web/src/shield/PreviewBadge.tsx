import { useTranslation } from "react-i18next";
import { secondsLeft } from "./secondsLeft";
import { useClock } from "./useClock";

/** "Previewing. Unlocks in N seconds" in the top right corner. */
export function PreviewBadge({ unlockAtMs }: { unlockAtMs: number }) {
  const { t } = useTranslation();
  const count = secondsLeft(unlockAtMs, useClock(true));
  return (
    <div
      className="absolute top-5 right-5 z-20 rounded-lg bg-[#101a31] px-3 py-1.5 text-sm tabular-nums"
      data-testid="preview-badge"
    >
      {t("app:shield.previewing", { unlocks: t("app:common.autoUnlock", { count }) })}
    </div>
  );
}
