import { useTranslation } from "react-i18next";
import type { SnapshotViewProps } from "./viewProps";

/** Tray panel (placeholder until its view arrives). */
export function TrayView(_props: SnapshotViewProps) {
  const { t } = useTranslation();
  return (
    <div className="p-4" data-view="tray">
      {t("app:placeholder.tray")}
    </div>
  );
}
