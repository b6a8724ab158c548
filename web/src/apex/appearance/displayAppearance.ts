// The edition's per-display covers, kept in "apex.differential_curtains".
import { defaultAppearance, withDefaultAppearance, type Appearance } from "../../appearance/screenAppearance";
import type { ScreenAppearanceAccessor } from "../../extension/types";
import type { CurtainSettings } from "../../models/records";

export const DISPLAY_CURTAINS_KEY = "apex.differential_curtains";

interface ScreenOverride {
  hardwareId: string;
  screenName: string;
  enabledCustomAppearance: boolean;
  showAgentHud: boolean;
  mode: string;
  solidColorHex?: string | null;
  customImageDataUrl?: string | null;
  imageFit: string;
}

interface DisplayCurtains {
  showAgentHudOnDefault: boolean;
  screenOverrides: Record<string, ScreenOverride>;
}

function read(settings: CurtainSettings): DisplayCurtains {
  const stored = (settings.extensions[DISPLAY_CURTAINS_KEY] ?? {}) as Partial<DisplayCurtains>;
  return {
    ...stored,
    showAgentHudOnDefault: typeof stored.showAgentHudOnDefault === "boolean" ? stored.showAgentHudOnDefault : true,
    screenOverrides: typeof stored.screenOverrides === "object" && stored.screenOverrides !== null ? stored.screenOverrides : {},
  };
}

function write(settings: CurtainSettings, record: DisplayCurtains): CurtainSettings {
  return { ...settings, extensions: { ...settings.extensions, [DISPLAY_CURTAINS_KEY]: record } };
}

/** The edition's accessor. A new override is named by the display's hardware id until a page names it. */
export const apexScreenAppearance: ScreenAppearanceAccessor<Appearance> = {
  get(settings, hardwareId) {
    const fallback = defaultAppearance(settings);
    const override = read(settings).screenOverrides[hardwareId];
    if (!override?.enabledCustomAppearance) return fallback;
    return {
      mode: override.mode,
      imageFit: override.imageFit,
      solidColorHex: override.solidColorHex ?? fallback.solidColorHex,
      customImageDataUrl: override.customImageDataUrl ?? fallback.customImageDataUrl,
    };
  },
  set(settings, hardwareId, appearance) {
    const record = read(settings);
    const existing = record.screenOverrides[hardwareId];
    const override: ScreenOverride = {
      ...appearance,
      hardwareId,
      screenName: existing?.screenName ?? hardwareId,
      enabledCustomAppearance: true,
      showAgentHud: existing?.enabledCustomAppearance ? existing.showAgentHud : record.showAgentHudOnDefault,
    };
    return write(settings, { ...record, screenOverrides: { ...record.screenOverrides, [hardwareId]: override } });
  },
  setAll(settings, appearance) {
    const record = read(settings);
    const screenOverrides = Object.fromEntries(
      Object.entries(record.screenOverrides).map(([id, override]) => [
        id,
        override.enabledCustomAppearance ? { ...override, ...appearance } : override,
      ]),
    );
    return write(withDefaultAppearance(settings, appearance), { ...record, screenOverrides });
  },
};
