// Durations, session summaries, clock times, day headings and name lists in
// the current language.
import type { i18n as I18n } from "i18next";
import type { AwaySessionSummary } from "../models/records";

export function formatDuration(i18n: I18n, ms: number): string {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  if (seconds < 60) return i18n.t("app:duration.seconds", { count: seconds });
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return i18n.t("app:duration.minutes", { count: minutes });
  return i18n.t("app:duration.hoursMinutes", {
    hours: i18n.t("app:duration.hours", { count: Math.floor(minutes / 60) }),
    minutes: i18n.t("app:duration.minutes", { count: minutes % 60 }),
  });
}

/** How long a session lasted (or has lasted so far, while it is open). */
export function sessionLength(i18n: I18n, session: AwaySessionSummary, now: number): string {
  return formatDuration(i18n, (session.endedAtMs ?? now) - session.startedAtMs);
}

export function sessionNeedsAttention(session: AwaySessionSummary): boolean {
  return session.failedUnlockAttempts > 0 || session.displayUnplugEvents > 0;
}

const SUMMARY_COUNTS = [
  ["failedUnlockAttempts", "app:session.failedUnlocks"],
  ["displayUnplugEvents", "app:session.unplugged"],
  ["physicalKeyPressesBlocked", "app:session.keys"],
  ["physicalMouseClicksBlocked", "app:session.clicks"],
  ["agentSyntheticEventsPassed", "app:session.agentActions"],
] as const;

export function sessionSummary(i18n: I18n, session: AwaySessionSummary): string {
  const parts = SUMMARY_COUNTS.filter(([field]) => session[field] > 0).map(([field, key]) =>
    i18n.t(key, { count: session[field] }),
  );
  return parts.length === 0 ? i18n.t("app:session.nothing") : parts.join(i18n.t("app:session.separator"));
}

// Building an Intl formatter costs far more than using one, and a full
// history formats tens of thousands of times: one formatter per language and
// pattern, kept for the page's life (a few languages at most).
const formatters = new Map<string, Intl.DateTimeFormat | Intl.ListFormat>();

function reused<T extends Intl.DateTimeFormat | Intl.ListFormat>(key: string, make: () => T): T {
  let formatter = formatters.get(key) as T | undefined;
  if (formatter === undefined) {
    formatter = make();
    formatters.set(key, formatter);
  }
  return formatter;
}

/** Two-digit hour and minute. */
export function formatClock(language: string, ms: number): string {
  return reused(`clock ${language}`, () => new Intl.DateTimeFormat(language, { hour: "2-digit", minute: "2-digit" })).format(ms);
}

/** Long weekday, long month and day number. */
export function formatDay(language: string, ms: number): string {
  return reused(`day ${language}`, () => new Intl.DateTimeFormat(language, { month: "long", day: "numeric", weekday: "long" })).format(ms);
}

export function formatList(language: string, names: readonly string[]): string {
  return reused(`list ${language}`, () => new Intl.ListFormat(language, { type: "conjunction" })).format(names);
}
