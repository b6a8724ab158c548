import { useCallback, useEffect, useRef, useState } from "react";

export const DEBOUNCE_MS = 300;

/**
 * A local copy of an outside value for controls that change quickly
 * (sliders, text): shown at once, committed `delay` ms after the last change.
 * A pending commit runs at once when the control goes away.
 */
export function useDebouncedValue<T>(
  outside: T,
  commit: (value: T) => void,
  delay: number = DEBOUNCE_MS,
): [T, (value: T) => void] {
  const [local, setLocal] = useState(outside);
  const pending = useRef<{ value: T; timer: ReturnType<typeof setTimeout> } | null>(null);
  const commitRef = useRef(commit);
  commitRef.current = commit;

  useEffect(() => {
    if (pending.current === null) setLocal(outside);
  }, [outside]);

  useEffect(
    () => () => {
      const waiting = pending.current;
      if (waiting === null) return;
      clearTimeout(waiting.timer);
      pending.current = null;
      commitRef.current(waiting.value);
    },
    [],
  );

  const set = useCallback(
    (value: T) => {
      setLocal(value);
      if (pending.current !== null) clearTimeout(pending.current.timer);
      const timer = setTimeout(() => {
        pending.current = null;
        commitRef.current(value);
      }, delay);
      pending.current = { value, timer };
    },
    [delay],
  );

  return [local, set];
}
