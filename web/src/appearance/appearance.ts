// What one display shows, read from and written into the settings record.
// The core keeps one appearance for all displays; the edition's accessor
// keeps one per display.
import type { CurtainSettings } from "../models/records";

export interface Appearance {
  mode: string;
  solidColorHex: string;
  customImageDataUrl: string | null;
  imageFit: string;
}

/** The display an appearance is written for. */
export interface ScreenRef {
  hardwareId: string;
  name: string;
}

export interface AppearanceAccessor {
  get(settings: CurtainSettings, hardwareId: string): Appearance;
  set(settings: CurtainSettings, screen: ScreenRef, appearance: Appearance): CurtainSettings;
  setAll(settings: CurtainSettings, appearance: Appearance): CurtainSettings;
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

/** Every display shows the defaults. */
export const coreAppearance: AppearanceAccessor = {
  get: (settings) => defaultAppearance(settings),
  set: (settings, _screen, appearance) => withDefaultAppearance(settings, appearance),
  setAll: (settings, appearance) => withDefaultAppearance(settings, appearance),
};
