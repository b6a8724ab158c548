import type { Appearance } from "../appearance/appearance";
import type { CurtainSettings } from "../models/records";
import { useTileStill } from "../views/main/lock/CoverGallery";

/** The still picture of an appearance, as the cover gallery's tiles show it. */
export function TileStill({ appearance, settings }: { appearance: Appearance; settings: CurtainSettings }) {
  return <div className="absolute inset-0" style={{ background: useTileStill(appearance, settings) }} data-still={appearance.mode} aria-hidden="true" />;
}
