/** Whole seconds until a deadline, rounded up; 0 without one or once it has passed. */
export function secondsLeft(deadlineMs: number | null | undefined, nowMs: number): number {
  if (deadlineMs === null || deadlineMs === undefined) return 0;
  return Math.max(0, Math.ceil((deadlineMs - nowMs) / 1000));
}
