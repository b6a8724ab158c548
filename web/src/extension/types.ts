// What the edition adds to the views. Every member is optional so that the
// core views also run without an edition.
import type { ReactNode } from "react";
import type { AppearanceAccessor } from "../appearance/appearance";
import type { CurtainSettings, FullAppSnapshot, ResolvedCurtainContent } from "../models/records";

export type UpdateSettings = (change: (settings: CurtainSettings) => CurtainSettings) => Promise<void>;

export interface SectionProps {
  snapshot: FullAppSnapshot;
  updateSettings: UpdateSettings;
}

/** Per-display covers: see `AppearanceAccessor`. */
export type ScreenAppearanceAccessor = AppearanceAccessor;

export interface CurtainContentPlugin {
  mode: string;
  render(props: { content: ResolvedCurtainContent; snapshot: FullAppSnapshot; hardwareId: string }): ReactNode;
}

export interface ExtensionPage {
  id: string;
  labelKey: string;
  descriptionKey: string;
  icon: ReactNode;
  color?: string;
  group: "lock" | "activity" | "app";
  after?: string;
  render(props: SectionProps): ReactNode;
}

export interface CurtainExtension {
  brandTitle?: string;
  screenAppearance?: ScreenAppearanceAccessor;
  isVerificationScreen?: (snapshot: FullAppSnapshot, hardwareId: string) => boolean;
  renderShieldOverlay?: (content: ResolvedCurtainContent, snapshot: FullAppSnapshot, hardwareId: string) => ReactNode;
  curtainContentPlugins?: CurtainContentPlugin[];
  pages?: ExtensionPage[];
  renderUnlockSections?: (props: SectionProps) => ReactNode;
  renderAutoLockSections?: (props: SectionProps) => ReactNode;
  renderAgentSections?: (props: SectionProps) => ReactNode;
}
