import { useCallback, useRef, useState } from "react";
import { normalizeError, type NormalizedError } from "../i18n/text";

export interface AsyncAction {
  busy: boolean;
  error: NormalizedError | null;
  /** Runs `action` unless one is already running; answers whether it succeeded. */
  run(action: () => Promise<unknown>): Promise<boolean>;
}

/** One call at a time, its failure kept (normalised) for the view to show. */
export function useAsyncAction(): AsyncAction {
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<NormalizedError | null>(null);
  const run = useCallback(async (action: () => Promise<unknown>) => {
    if (running.current) return false;
    running.current = true;
    setError(null);
    setBusy(true);
    try {
      await action();
      return true;
    } catch (caught) {
      setError(normalizeError(caught));
      return false;
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, []);
  return { busy, error, run };
}
