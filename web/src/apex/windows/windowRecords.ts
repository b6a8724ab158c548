// The parts of the services snapshot the Windows page reads, typed.
import type { ApexServicesSnapshot } from "../servicesRecords";

export type LockScope = "single_window" | "whole_app";

export interface WindowLockSettings {
  quickShortcutEnabled: boolean;
  quickShortcut: string;
  quickLockScope: LockScope;
  defaultCurtainTheme: string;
  defaultAllowAgentClickThrough: boolean;
  defaultInactiveDelaySec: number;
}

export interface RunningApp {
  pid: number;
  bundleId: string;
  name: string;
}

export interface OpenWindow {
  windowId: number;
  ownerName: string;
  title: string;
  width: number;
  height: number;
}

export const windowSettingsOf = (data: ApexServicesSnapshot) => data.windowSettings as unknown as WindowLockSettings;
export const runningAppsOf = (data: ApexServicesSnapshot) => data.runningApps as unknown as RunningApp[];
export const openWindowsOf = (data: ApexServicesSnapshot) => data.openWindows as unknown as OpenWindow[];

/** Apps Add app offers: a bundle id, not yet used by a rule, each once with the last name seen. */
export function addableApps(data: ApexServicesSnapshot): Array<{ bundleId: string; name: string }> {
  const used = new Set(data.autoAppRules.map((rule) => rule.bundleId));
  const byId = new Map<string, string>();
  for (const app of runningAppsOf(data)) {
    if (app.bundleId !== "" && !used.has(app.bundleId)) byId.set(app.bundleId, app.name);
  }
  return [...byId].map(([bundleId, name]) => ({ bundleId, name }));
}

/** A window's subtitle: its title, or its rounded size when it has none. */
export function windowSubtitle(window: OpenWindow): string {
  return window.title !== "" ? window.title : `${Math.round(window.width)}×${Math.round(window.height)}`;
}
