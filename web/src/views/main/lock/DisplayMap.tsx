import { Lock } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { AppearanceAccessor } from "../../../appearance/appearance";
import type { FullAppSnapshot } from "../../../models/records";
import { CoverPicture } from "./CoverPicture";

interface DisplayMapProps {
  snapshot: FullAppSnapshot;
  accessor: AppearanceAccessor;
  selectedId: string | null;
  /** Whether the selection shows (per-display editing). */
  marksSelection: boolean;
  select(hardwareId: string): void;
}

/** The displays as they are arranged, each with its own cover. */
export function DisplayMap({ snapshot, accessor, selectedId, marksSelection, select }: DisplayMapProps) {
  const { t } = useTranslation();
  const { displays, lockState } = snapshot;
  const minX = Math.min(...displays.map((d) => d.x));
  const minY = Math.min(...displays.map((d) => d.y));
  const width = Math.max(...displays.map((d) => d.x + d.width)) - minX || 1;
  const height = Math.max(...displays.map((d) => d.y + d.height)) - minY || 1;

  return (
    <div className="curtain-map" style={{ width: `min(100%, ${(64 * width) / height}px)`, aspectRatio: `${width} / ${height}` }}>
      {displays.map((display) => {
        const locked = lockState.isLocked && lockState.lockedScreenIds.includes(display.hardwareId);
        const status = t(locked ? "app:common.locked" : "app:common.unlocked");
        return (
          <button
            key={display.hardwareId}
            type="button"
            className="curtain-map-screen"
            aria-label={t("app:curtain.screenLabel", { name: display.name, status })}
            aria-pressed={marksSelection ? display.hardwareId === selectedId : undefined}
            data-hw-id={display.hardwareId}
            style={{
              left: `${((display.x - minX) / width) * 100}%`,
              top: `${((display.y - minY) / height) * 100}%`,
              width: `${(display.width / width) * 100}%`,
              height: `${(display.height / height) * 100}%`,
            }}
            onClick={() => select(display.hardwareId)}
          >
            <CoverPicture appearance={accessor.get(snapshot.settings, display.hardwareId)} hardwareId={display.hardwareId} settings={snapshot.settings} />
            {locked && (
              <span className="curtain-map-lock" aria-hidden="true">
                <Lock size={10} strokeWidth={2.5} />
              </span>
            )}
          </button>
        );
      })}
    </div>
  );
}
