import { useCallback, useEffect, useRef, useState } from "react";
import { normalizeError, type NormalizedError } from "../i18n/text";

export interface AsyncAction {
  /** Runs the task unless one is running; true when it finished, false otherwise. */
  run(task: () => Promise<unknown>): Promise<boolean>;
  busy: boolean;
  error: NormalizedError | null;
  clearError(): void;
}

/** One task at a time per button; a double click starts nothing. */
export function useAsyncAction(): AsyncAction {
  const inFlight = useRef(false);
  const mounted = useRef(true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<NormalizedError | null>(null);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const run = useCallback(async (task: () => Promise<unknown>) => {
    if (inFlight.current) return false;
    inFlight.current = true;
    setBusy(true);
    setError(null);
    try {
      await task();
      return true;
    } catch (caught) {
      if (mounted.current) setError(normalizeError(caught));
      return false;
    } finally {
      inFlight.current = false;
      if (mounted.current) setBusy(false);
    }
  }, []);

  const clearError = useCallback(() => setError(null), []);
  return { run, busy, error, clearError };
}
