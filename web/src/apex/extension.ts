import type { CurtainExtension } from "../extension/types";
import { windowsPage } from "./pages";

// The edition's additions to the views; its pages and sections join here.
export const apexExtension: CurtainExtension = {
  brandTitle: "HushCurtain Apex",
  curtainContentPlugins: [],
  pages: [windowsPage],
};
