// Progress that creeps towards its end with a half-life of twelve minutes of
// lock time, so every display shows the same value at the same moment.

const HALF_LIFE_MINUTES = 12;

export function fakeProgress(lockedAtMs: number | null, nowMs: number, from: number, to: number): number {
  const minutes = lockedAtMs === null ? 0 : Math.max(0, (nowMs - lockedAtMs) / 60_000);
  return from + (to - from) * (1 - 0.5 ** (minutes / HALF_LIFE_MINUTES));
}

/** Minutes the update disguise claims are left. */
export function macRemainingMinutes(progress: number): number {
  return Math.max(1, Math.round((100 - progress) * 0.42));
}
