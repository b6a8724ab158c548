import type { Unlisten } from "./bridge";

/**
 * Starts a listener and answers a function that stops it, also when the
 * registration itself completes only after the stop.
 */
export function keepListening(start: () => Promise<Unlisten>): () => void {
  let active = true;
  let stop: Unlisten | null = null;
  start().then(
    (unlisten) => {
      if (active) stop = unlisten;
      else unlisten();
    },
    () => {},
  );
  return () => {
    active = false;
    stop?.();
  };
}
