import { useCallback, useEffect, useRef, useState } from "react";
import type { UpdateSettings } from "../extension/types";
import type { NormalizedError } from "../i18n/text";
import type { CommandClient } from "../ipc/commands";
import type { FullAppSnapshot } from "../models/records";
import { createSettingsSaver, type SettingsSaver } from "./settingsSaver";

export interface SettingsSaverState {
  updateSettings: UpdateSettings;
  saveError: NormalizedError | null;
  clearSaveError(): void;
}

/**
 * The window's settings saver. `onSnapshot` receives every save's reply;
 * the error clears on its own when the screens lock or unlock.
 */
export function useSettingsSaver(
  snapshot: FullAppSnapshot,
  client: Pick<CommandClient, "saveSettings">,
  onSnapshot: (snapshot: FullAppSnapshot) => void,
): SettingsSaverState {
  const [saveError, setSaveError] = useState<NormalizedError | null>(null);
  const onSnapshotRef = useRef(onSnapshot);
  onSnapshotRef.current = onSnapshot;
  const saverRef = useRef<SettingsSaver | null>(null);
  saverRef.current ??= createSettingsSaver(snapshot.settings, {
    save: (settings) => client.saveSettings(settings),
    saved: (reply) => onSnapshotRef.current(reply),
    failed: setSaveError,
  });
  // A snapshot event between saves is what the next change starts from.
  saverRef.current.setKnown(snapshot.settings);

  const isLocked = snapshot.lockState.isLocked;
  const firstLockState = useRef(true);
  useEffect(() => {
    if (firstLockState.current) {
      firstLockState.current = false;
      return;
    }
    setSaveError(null);
  }, [isLocked]);

  const updateSettings = useCallback<UpdateSettings>((change) => saverRef.current!.update(change), []);
  const clearSaveError = useCallback(() => setSaveError(null), []);
  return { updateSettings, saveError, clearSaveError };
}
