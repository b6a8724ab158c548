import type { Appearance } from "../../../appearance/appearance";
import type { CurtainSettings, ResolvedCurtainContent } from "../../../models/records";
import { CoverRenderer } from "../../../scenes/CoverRenderer";
import { PictureGuard } from "./PictureGuard";
import { swatch } from "./swatches";

export function previewContent(appearance: Appearance, hardwareId: string, tintPct: number): ResolvedCurtainContent {
  return {
    screenHardwareId: hardwareId,
    screenName: "",
    ...appearance,
    metadata: { transparentTintPct: tintPct },
    resolvedBy: "preview",
  };
}

interface CoverPictureProps {
  appearance: Appearance;
  hardwareId: string;
  settings: CurtainSettings;
  className?: string;
}

/** A live picture of an appearance; the see-through cover only as its swatch, a failure as black. */
export function CoverPicture({ appearance, hardwareId, settings, className }: CoverPictureProps) {
  const classes = `cover-picture ${className ?? ""}`;
  if (appearance.mode === "transparent_watch") {
    return <div className={classes} style={{ background: swatch(appearance) }} data-picture="swatch" />;
  }
  return (
    <div className={classes} data-picture="live">
      <PictureGuard key={appearance.mode} fallback={<div className="cover-picture-failed" />}>
        <CoverRenderer
          key={appearance.mode}
          content={previewContent(appearance, hardwareId, settings.defaultTransparentTintPct)}
          settings={settings}
          lockedAtMs={null}
        />
      </PictureGuard>
    </div>
  );
}
