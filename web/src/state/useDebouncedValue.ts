import { useCallback, useEffect, useRef, useState } from "react";

export const DEBOUNCE_MS = 300;

/**
 * A local copy of an outside value for controls that change quickly
 * (sliders, text): shown at once, committed `delay` ms after the last change.
 * A pending commit runs at once when the control goes away.
 *
 * When a commit returns a promise, the copy keeps what the hand set until
 * every such promise has settled and then shows the outside value again, so a
 * refused change snaps back even when the outside value never moved, and the
 * reply to an earlier commit does not pull the control back while a later one
 * is still on its way.
 */
export function useDebouncedValue<T>(
  outside: T,
  commit: (value: T) => unknown,
  delay: number = DEBOUNCE_MS,
): [T, (value: T) => void] {
  const [local, setLocal] = useState(outside);
  const [settled, setSettled] = useState(0);
  const pending = useRef<{ value: T; timer: ReturnType<typeof setTimeout> } | null>(null);
  const inFlight = useRef(0);
  const mounted = useRef(true);
  const commitRef = useRef(commit);
  commitRef.current = commit;

  useEffect(() => {
    if (pending.current === null && inFlight.current === 0) setLocal(outside);
  }, [outside, settled]);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      const waiting = pending.current;
      if (waiting === null) return;
      clearTimeout(waiting.timer);
      pending.current = null;
      commitRef.current(waiting.value);
    };
  }, []);

  const set = useCallback(
    (value: T) => {
      setLocal(value);
      if (pending.current !== null) clearTimeout(pending.current.timer);
      const timer = setTimeout(() => {
        pending.current = null;
        const result = commitRef.current(value);
        if (!isThenable(result)) return;
        inFlight.current += 1;
        const done = () => {
          inFlight.current -= 1;
          if (mounted.current) setSettled((count) => count + 1);
        };
        result.then(done, done);
      }, delay);
      pending.current = { value, timer };
    },
    [delay],
  );

  return [local, set];
}

const isThenable = (value: unknown): value is PromiseLike<unknown> =>
  typeof value === "object" && value !== null && typeof (value as { then?: unknown }).then === "function";
