// Every settings change goes through one saver per window: changes are
// functions applied in call order, each to the settings the previous save
// came back with, so two quick edits of different fields both survive.
import { normalizeError, type NormalizedError } from "../i18n/text";
import type { CurtainSettings, FullAppSnapshot } from "../models/records";

export type SettingsChange = (settings: CurtainSettings) => CurtainSettings;

export interface SettingsSaverHooks {
  save(settings: CurtainSettings): Promise<FullAppSnapshot>;
  /** The reply of a successful save; the window replaces its snapshot with it. */
  saved(snapshot: FullAppSnapshot): void;
  /** The error of the last save: a failure, or null after a success. */
  failed(error: NormalizedError | null): void;
}

export interface SettingsSaver {
  /** The settings the next change starts from (the window's latest snapshot). */
  setKnown(settings: CurtainSettings): void;
  /** Queues a change behind the pending saves; settles when it is done, never rejects. */
  update(change: SettingsChange): Promise<void>;
}

export function createSettingsSaver(initial: CurtainSettings, hooks: SettingsSaverHooks): SettingsSaver {
  let known = initial;
  let chain: Promise<void> = Promise.resolve();

  const saveOne = async (change: SettingsChange) => {
    try {
      const reply = await hooks.save(change(structuredClone(known)));
      known = reply.settings;
      hooks.saved(reply);
      hooks.failed(null);
    } catch (error) {
      // The next change starts from what the backend still has.
      hooks.failed(normalizeError(error));
    }
  };

  return {
    setKnown(settings) {
      known = settings;
    },
    update(change) {
      chain = chain.then(() => saveOne(change));
      return chain;
    },
  };
}
