import { createElement } from "react";
import type { CurtainExtension } from "../extension/types";
import { AgentSections } from "./AgentSections";
import { BluetoothSection } from "./BluetoothSection";
import { windowsPage } from "./pages";
import { apexScreenAppearance } from "./screenAppearance";
import { UnlockSections } from "./UnlockSections";
import { ShieldOverlay } from "./shield/ShieldOverlay";
import { isVerificationScreen } from "./shield/verificationScreen";

// The edition's additions to the views; its pages and sections join here.
export const apexExtension: CurtainExtension = {
  brandTitle: "HushCurtain Apex",
  screenAppearance: apexScreenAppearance,
  isVerificationScreen,
  renderShieldOverlay: (content, snapshot) => createElement(ShieldOverlay, { content, snapshot }),
  curtainContentPlugins: [],
  pages: [windowsPage],
  renderAutoLockSections: (props) => createElement(BluetoothSection, props),
  renderAgentSections: (props) => createElement(AgentSections, props),
  renderUnlockSections: (props) => createElement(UnlockSections, props),
};
