// Hands the disguise covers to the cover renderer, by mode.
import { registerCoverMode } from "../scenes/modeRegistry";
import { DISGUISE_COVERS } from "./index";

for (const [mode, component] of Object.entries(DISGUISE_COVERS)) registerCoverMode(mode, component);
