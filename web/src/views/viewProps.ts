import type { Dispatch, SetStateAction } from "react";
import type { CurtainExtension } from "../extension/types";
import type { CommandClient } from "../ipc/commands";
import type { FullAppSnapshot } from "../models/records";

/** What the frame hands to the main window and the tray panel. */
export interface SnapshotViewProps {
  snapshot: FullAppSnapshot;
  setSnapshot: Dispatch<SetStateAction<FullAppSnapshot | null>>;
  client: CommandClient;
  extension: CurtainExtension;
}
