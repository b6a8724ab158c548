import { History } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { CollapsibleCard, EmptyState, Notice, Page, Pill, Section, Stats } from "../../../controls";
import { formatClock, formatDay, formatDuration, sessionLength, sessionNeedsAttention, sessionSummary } from "../../../format/time";
import { useTranslateText } from "../../../i18n/useTranslateText";
import { useClient } from "../../../ipc/ClientContext";
import type { AwaySessionSummary } from "../../../models/records";
import { useAsyncAction } from "../../../state/useAsyncAction";
import type { PageProps } from "../pageProps";

/** Sessions grouped by the day they started, days in the order they first occur. */
export function sessionsByDay(sessions: readonly AwaySessionSummary[], dayOf: (ms: number) => string) {
  const days = new Map<string, AwaySessionSummary[]>();
  for (const session of sessions) {
    const day = dayOf(session.startedAtMs);
    days.set(day, [...(days.get(day) ?? []), session]);
  }
  return [...days.entries()];
}

/** The away sessions of the last 30 days. */
export function HistoryPage({ snapshot }: PageProps) {
  const { t, i18n } = useTranslation();
  const translate = useTranslateText();
  const client = useClient();
  const action = useAsyncAction();
  const [sessions, setSessions] = useState<AwaySessionSummary[] | null>(null);
  const isLocked = snapshot.lockState.isLocked;
  const { run } = action;

  // Again on every lock change, so a session shows as soon as it ends.
  useEffect(() => {
    void run(async () => setSessions(await client.getAwayHistory()));
  }, [client, run, isLocked]);

  const language = i18n.language;
  const now = Date.now();
  const attention = sessions?.filter(sessionNeedsAttention).length ?? 0;
  const total = sessions?.reduce((sum, s) => sum + Math.max(0, (s.endedAtMs ?? now) - s.startedAtMs), 0) ?? 0;

  return (
    <Page>
      {action.error !== null && (
        <Section plain>
          <Notice tone="error">{translate(action.error)}</Notice>
        </Section>
      )}
      {sessions !== null && sessions.length === 0 && (
        <Section testId="history-empty">
          <EmptyState icon={<History size={22} aria-hidden="true" />} title={t("app:history.empty")} hint={t("app:history.emptyHint")} />
        </Section>
      )}
      {sessions !== null && sessions.length > 0 && (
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
          {sessionsByDay(sessions, (ms) => formatDay(language, ms)).map(([day, list]) => (
            <Section key={day} title={day} plain testId="history-day">
              <div className="history-day">
                {list.map((session, index) => {
                  const flagged = sessionNeedsAttention(session);
                  return (
                    <CollapsibleCard
                      key={`${session.startedAtMs}-${index}`}
                      testId="history-session"
                      icon={<span className={flagged ? "history-dot is-attention" : "history-dot"} aria-hidden="true" />}
                      title={t("app:history.range", {
                        start: formatClock(language, session.startedAtMs),
                        end: formatClock(language, session.endedAtMs ?? session.startedAtMs),
                      })}
                      subtitle={sessionSummary(i18n, session)}
                      summary={
                        <span className="settings-inline">
                          {flagged && <Pill tone="orange">{t("app:history.attention")}</Pill>}
                          {sessionLength(i18n, session, now)}
                        </span>
                      }
                    >
                      <ol className="history-events">
                        {session.events.map((event, at) => (
                          <li key={at}>
                            <time>{formatClock(language, event.timestampMs)}</time>
                            <span>{translate(event.detail)}</span>
                          </li>
                        ))}
                      </ol>
                    </CollapsibleCard>
                  );
                })}
              </div>
            </Section>
          ))}
        </>
      )}
    </Page>
  );
}
