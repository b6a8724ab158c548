// Each display's own cover, kept as overrides in "apex.differential_curtains".
import {
  defaultAppearance,
  withDefaultAppearance,
  type Appearance,
  type AppearanceAccessor,
} from "../appearance/appearance";
import type { CurtainSettings } from "../models/records";

export const DIFFERENTIAL_KEY = "apex.differential_curtains";

export interface ScreenConfigOverride {
  hardwareId: string;
  screenName: string;
  enabledCustomAppearance: boolean;
  showAgentHud: boolean;
  mode: string;
  solidColorHex?: string | null;
  customImageDataUrl?: string | null;
  imageFit: string;
}

export interface DifferentialCurtainsConfig {
  showAgentHudOnDefault: boolean;
  screenOverrides: Record<string, ScreenConfigOverride>;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export function readDifferential(settings: CurtainSettings): DifferentialCurtainsConfig {
  const stored = settings.extensions?.[DIFFERENTIAL_KEY];
  const record = isRecord(stored) ? stored : {};
  return {
    ...record,
    showAgentHudOnDefault: typeof record.showAgentHudOnDefault === "boolean" ? record.showAgentHudOnDefault : true,
    screenOverrides: isRecord(record.screenOverrides)
      ? (record.screenOverrides as Record<string, ScreenConfigOverride>)
      : {},
  };
}

function withDifferential(settings: CurtainSettings, config: DifferentialCurtainsConfig): CurtainSettings {
  return { ...settings, extensions: { ...settings.extensions, [DIFFERENTIAL_KEY]: config } };
}

export const apexScreenAppearance: AppearanceAccessor = {
  get(settings, hardwareId) {
    const defaults = defaultAppearance(settings);
    const own = readDifferential(settings).screenOverrides[hardwareId];
    if (!own?.enabledCustomAppearance) return defaults;
    return {
      mode: own.mode,
      solidColorHex: own.solidColorHex ?? defaults.solidColorHex,
      customImageDataUrl: own.customImageDataUrl ?? defaults.customImageDataUrl,
      imageFit: own.imageFit,
    };
  },

  set(settings, screen, appearance) {
    const config = readDifferential(settings);
    const existing = config.screenOverrides[screen.hardwareId];
    const override: ScreenConfigOverride = {
      hardwareId: screen.hardwareId,
      screenName: screen.name,
      enabledCustomAppearance: true,
      showAgentHud: existing?.enabledCustomAppearance ? existing.showAgentHud : config.showAgentHudOnDefault,
      ...appearance,
    };
    return withDifferential(settings, {
      ...config,
      screenOverrides: { ...config.screenOverrides, [screen.hardwareId]: override },
    });
  },

  setAll(settings, appearance: Appearance) {
    const config = readDifferential(settings);
    const overrides = Object.fromEntries(
      Object.entries(config.screenOverrides).map(([id, own]) => [
        id,
        own.enabledCustomAppearance ? { ...own, ...appearance } : own,
      ]),
    );
    return withDifferential(withDefaultAppearance(settings, appearance), { ...config, screenOverrides: overrides });
  },
};
