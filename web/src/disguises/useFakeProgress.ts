import { useEffect, useState } from "react";
import { fakeProgress } from "./fakeProgress";

/** `fakeProgress` recomputed every `intervalMs`. */
export function useFakeProgress(lockedAtMs: number | null, from: number, to: number, intervalMs: number): number {
  const [value, setValue] = useState(() => fakeProgress(lockedAtMs, Date.now(), from, to));
  useEffect(() => {
    const update = () => setValue(fakeProgress(lockedAtMs, Date.now(), from, to));
    update();
    const timer = window.setInterval(update, intervalMs);
    return () => window.clearInterval(timer);
  }, [lockedAtMs, from, to, intervalMs]);
  return value;
}
