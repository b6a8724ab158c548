import { useEffect, useState } from "react";
import { normalizeError, type NormalizedError } from "../i18n/text";
import type { CommandClient } from "../ipc/commands";
import type { AwaySessionSummary } from "../models/records";

export interface AwayHistoryState {
  /** Null until the first load succeeds; a failed load keeps the last list. */
  sessions: AwaySessionSummary[] | null;
  error: NormalizedError | null;
}

/**
 * The away history, loaded now and again on every lock change. A change
 * during a load starts another at once and only the newest answer counts,
 * so the session that just ended is never lost to a reply from before it.
 */
export function useAwayHistory(client: CommandClient, isLocked: boolean): AwayHistoryState {
  const [state, setState] = useState<AwayHistoryState>({ sessions: null, error: null });

  useEffect(() => {
    let superseded = false;
    client.getAwayHistory().then(
      (sessions) => {
        if (!superseded) setState({ sessions, error: null });
      },
      (caught: unknown) => {
        if (!superseded) setState((last) => ({ sessions: last.sessions, error: normalizeError(caught) }));
      },
    );
    return () => {
      superseded = true;
    };
  }, [client, isLocked]);

  return state;
}
