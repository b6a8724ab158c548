import { createElement } from "react";
import type { CurtainExtension } from "../extension/types";
import { windowsPage } from "./pages";
import { apexScreenAppearance } from "./screenAppearance";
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
};
