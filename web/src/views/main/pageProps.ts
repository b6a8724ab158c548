// What every main-window page is handed. A module of its own, so that the
// pages import it without importing the page list that imports them.
import type { CurtainExtension, UpdateSettings } from "../../extension/types";
import type { FullAppSnapshot } from "../../models/records";

export interface PageProps {
  snapshot: FullAppSnapshot;
  updateSettings: UpdateSettings;
  /** Replaces the window's snapshot with a command's reply. */
  onSnapshot(snapshot: FullAppSnapshot): void;
  /** Switches to another page. */
  onOpen(pageId: string): void;
  extension: CurtainExtension;
}
