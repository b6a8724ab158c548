// Cover modes drawn by other parts of the front end (the disguises), plugged
// in by mode id so the cover renderer need not know them.
import type { ComponentType } from "react";
import type { ResolvedCurtainContent } from "../models/records";

export interface CoverModeProps {
  content: ResolvedCurtainContent;
  lockedAtMs: number | null;
}

const registry = new Map<string, ComponentType<CoverModeProps>>();

export function registerCoverMode(mode: string, component: ComponentType<CoverModeProps>): void {
  registry.set(mode, component);
}

export function coverModeComponent(mode: string): ComponentType<CoverModeProps> | undefined {
  return registry.get(mode);
}
