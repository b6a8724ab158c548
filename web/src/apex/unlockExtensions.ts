// The edition's unlock settings: click spots ("apex.hotspot") and the
// required display ("apex.display_gate"), read with their defaults.
import type { CurtainSettings } from "../models/records";

export const HOTSPOT_KEY = "apex.hotspot";
export const GATE_KEY = "apex.display_gate";
export const MAX_SPOTS = 6;

export interface HotspotPoint {
  id: string;
  screenHardwareId: string;
  screenName: string;
  xNorm: number;
  yNorm: number;
  radiusPx: number;
}

export interface HotspotConfig {
  enabled: boolean;
  points: HotspotPoint[];
}

export interface DisplayGateConfig {
  boundVerificationScreenId: string | null;
  boundVerificationScreenName: string | null;
  strictUnplugLockdown: boolean;
}

const record = (value: unknown): Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

export function readHotspot(settings: CurtainSettings): HotspotConfig {
  const stored = record(settings.extensions?.[HOTSPOT_KEY]);
  return {
    ...stored,
    enabled: stored.enabled === true,
    points: Array.isArray(stored.points) ? (stored.points as HotspotPoint[]) : [],
  };
}

export function readGate(settings: CurtainSettings): DisplayGateConfig {
  const stored = record(settings.extensions?.[GATE_KEY]);
  return {
    ...stored,
    boundVerificationScreenId: typeof stored.boundVerificationScreenId === "string" ? stored.boundVerificationScreenId : null,
    boundVerificationScreenName: typeof stored.boundVerificationScreenName === "string" ? stored.boundVerificationScreenName : null,
    strictUnplugLockdown: stored.strictUnplugLockdown !== false,
  };
}

export function withHotspot(settings: CurtainSettings, change: Partial<HotspotConfig>): CurtainSettings {
  return { ...settings, extensions: { ...settings.extensions, [HOTSPOT_KEY]: { ...readHotspot(settings), ...change } } };
}

export function withGate(settings: CurtainSettings, change: Partial<DisplayGateConfig>): CurtainSettings {
  return { ...settings, extensions: { ...settings.extensions, [GATE_KEY]: { ...readGate(settings), ...change } } };
}

/** The points with one more at the end, never more than six. */
export function withPoint(points: readonly HotspotPoint[], point: HotspotPoint): HotspotPoint[] {
  return [...points, point].slice(0, MAX_SPOTS);
}
