import { useEffect, useState } from "react";
import { usePageShown } from "../../../scenes/pageVisibility";

/**
 * The current time, refreshed every `intervalMs` while the caller is shown;
 * while nobody can see the page it rests, and it is read again the moment
 * the page shows.
 */
export function useNow(intervalMs: number): number {
  const [now, setNow] = useState(() => Date.now());
  const shown = usePageShown();
  useEffect(() => {
    if (!shown) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), intervalMs);
    return () => clearInterval(timer);
  }, [intervalMs, shown]);
  return now;
}
