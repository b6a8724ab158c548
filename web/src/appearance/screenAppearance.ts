// What one display shows, read and written through an accessor: the core one
// gives every display the defaults; the edition's keeps a cover per display.
import type { ScreenAppearanceAccessor } from "../extension/types";
import type { CurtainSettings } from "../models/records";

export interface Appearance {
  mode: string;
  solidColorHex: string;
  customImageDataUrl: string | null;
  imageFit: string;
}

export function defaultAppearance(settings: CurtainSettings): Appearance {
  return {
    mode: settings.defaultMode,
    solidColorHex: settings.defaultSolidColorHex,
    customImageDataUrl: settings.defaultCustomImageDataUrl,
    imageFit: settings.defaultImageFit,
  };
}

export function withDefaultAppearance(settings: CurtainSettings, appearance: Appearance): CurtainSettings {
  return {
    ...settings,
    defaultMode: appearance.mode,
    defaultSolidColorHex: appearance.solidColorHex,
    defaultCustomImageDataUrl: appearance.customImageDataUrl,
    defaultImageFit: appearance.imageFit,
  };
}

export const coreAppearance: ScreenAppearanceAccessor<Appearance> = {
  get: (settings) => defaultAppearance(settings),
  set: (settings, _hardwareId, appearance) => withDefaultAppearance(settings, appearance),
  setAll: (settings, appearance) => withDefaultAppearance(settings, appearance),
};

/** The extension's accessor when it has one, else the core one. */
export function appearanceAccessor(extension: { screenAppearance?: ScreenAppearanceAccessor }): ScreenAppearanceAccessor<Appearance> {
  return (extension.screenAppearance as ScreenAppearanceAccessor<Appearance> | undefined) ?? coreAppearance;
}
