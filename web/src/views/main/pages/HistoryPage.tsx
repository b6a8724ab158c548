import { History } from "lucide-react";
import { memo } from "react";
import { useTranslation } from "react-i18next";
import { CollapsibleCard, EmptyState, Notice, Page, Pill, Section, Stats } from "../../../controls";
import { formatClock, formatDay, formatDuration, sessionLength, sessionNeedsAttention, sessionSummary } from "../../../format/time";
import { useTranslateText } from "../../../i18n/useTranslateText";
import { useClient } from "../../../ipc/ClientContext";
import type { AwaySessionSummary, TamperEvent } from "../../../models/records";
import { useAwayHistory } from "../../../state/useAwayHistory";
import type { PageProps } from "../pageProps";

interface DaySessions {
  /** The local calendar date: unlike the heading, the same in every language. */
  key: string;
  heading: string;
  sessions: Array<{ key: string; session: AwaySessionSummary }>;
}

function localDate(ms: number): string {
  const date = new Date(ms);
  return `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()}`;
}

/**
 * Sessions grouped by the local day they started, days in the order they
 * first occur. Days and sessions carry keys that survive a language change
 * and a reload that puts a newer session in front, so an open card stays open.
 */
export function sessionsByDay(sessions: readonly AwaySessionSummary[], headingOf: (ms: number) => string): DaySessions[] {
  const days = new Map<string, DaySessions>();
  const seen = new Map<string, number>();
  for (const session of sessions) {
    const day = localDate(session.startedAtMs);
    const id = `${session.startedAtMs}-${session.endedAtMs}`;
    const repeat = seen.get(id) ?? 0;
    seen.set(id, repeat + 1);
    let group = days.get(day);
    if (group === undefined) {
      group = { key: day, heading: headingOf(session.startedAtMs), sessions: [] };
      days.set(day, group);
    }
    group.sessions.push({ key: `${id}-${repeat}`, session });
  }
  return [...days.values()];
}

/** The away sessions of the last 30 days. */
export function HistoryPage({ snapshot }: PageProps) {
  const translate = useTranslateText();
  const { sessions, error } = useAwayHistory(useClient(), snapshot.lockState.isLocked);
  return (
    <Page>
      {error !== null && (
        <Section plain>
          <Notice tone="error">{translate(error)}</Notice>
        </Section>
      )}
      {sessions !== null && <SessionList sessions={sessions} />}
    </Page>
  );
}

/** Built again only for a new list or language, never for a snapshot. */
const SessionList = memo(function SessionList({ sessions }: { sessions: AwaySessionSummary[] }) {
  const { t, i18n } = useTranslation();
  if (sessions.length === 0) {
    return (
      <Section testId="history-empty">
        <EmptyState icon={<History size={22} aria-hidden="true" />} title={t("app:history.empty")} hint={t("app:history.emptyHint")} />
      </Section>
    );
  }
  const language = i18n.language;
  const now = Date.now();
  const attention = sessions.filter(sessionNeedsAttention).length;
  const total = sessions.reduce((sum, s) => sum + Math.max(0, (s.endedAtMs ?? now) - s.startedAtMs), 0);
  return (
    <>
      <Section testId="history-figures">
        <Stats
          items={[
            { label: t("app:history.count"), value: sessions.length },
            { label: t("app:history.total"), value: formatDuration(i18n, total) },
            { label: t("app:history.attention"), value: attention, tone: attention > 0 ? "orange" : "green" },
          ]}
        />
      </Section>
      {sessionsByDay(sessions, (ms) => formatDay(language, ms)).map(({ key, heading, sessions: list }) => (
        <Section key={key} title={heading} plain testId="history-day">
          <div className="history-day">
            {list.map(({ key, session }) => (
              <SessionCard key={key} session={session} now={now} />
            ))}
          </div>
        </Section>
      ))}
    </>
  );
});

function SessionCard({ session, now }: { session: AwaySessionSummary; now: number }) {
  const { t, i18n } = useTranslation();
  const flagged = sessionNeedsAttention(session);
  return (
    <CollapsibleCard
      testId="history-session"
      icon={<span className={flagged ? "history-dot is-attention" : "history-dot"} aria-hidden="true" />}
      title={t("app:history.range", {
        start: formatClock(i18n.language, session.startedAtMs),
        end: formatClock(i18n.language, session.endedAtMs ?? session.startedAtMs),
      })}
      subtitle={sessionSummary(i18n, session)}
      summary={
        <span className="settings-inline">
          {flagged && <Pill tone="orange">{t("app:history.attention")}</Pill>}
          {sessionLength(i18n, session, now)}
        </span>
      }
    >
      <SessionEvents events={session.events} />
    </CollapsibleCard>
  );
}

/** A card's events; rendered only while the card is open. */
function SessionEvents({ events }: { events: readonly TamperEvent[] }) {
  const language = useTranslation().i18n.language;
  const translate = useTranslateText();
  return (
    <ol className="history-events">
      {events.map((event, at) => (
        <li key={at}>
          <time>{formatClock(language, event.timestampMs)}</time>
          <span>{translate(event.detail)}</span>
        </li>
      ))}
    </ol>
  );
}
