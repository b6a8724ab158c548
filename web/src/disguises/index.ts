// The four disguise covers by mode.
import type { FunctionComponent } from "react";
import { MacUpdateDisguise } from "./MacUpdateDisguise";
import { StopScreenDisguise } from "./StopScreenDisguise";
import { TerminalDisguise } from "./TerminalDisguise";
import type { DisguiseProps } from "./types";
import { WindowsUpdateDisguise } from "./WindowsUpdateDisguise";

export const DISGUISE_COVERS: Readonly<Record<string, FunctionComponent<DisguiseProps>>> = {
  decoy_macos_update: MacUpdateDisguise,
  decoy_win_update: WindowsUpdateDisguise,
  decoy_win_bsod: StopScreenDisguise,
  decoy_kernel_build: TerminalDisguise,
};
