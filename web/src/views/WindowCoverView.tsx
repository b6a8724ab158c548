import { useEffect, useState } from "react";
import type { CommandClient } from "../ipc/commands";
import { SERVICES_EVENT } from "../ipc/commands";
import { normalizeError, type NormalizedError } from "../i18n/text";
import { useLanguageSetting } from "../i18n/useLanguageSetting";
import { useTranslateText } from "../i18n/useTranslateText";
import type { TextOrWords } from "../models/records";
import { useSnapshotStore } from "../state/useSnapshotStore";
import { useSystemColorScheme, useTrayClass } from "../theme/useDocumentClasses";

interface WindowCoverViewProps {
  targetKey: string;
  winId: number;
  client: CommandClient;
}

interface OverlayInfo {
  titleLabel: TextOrWords;
  subtitleLabel: TextOrWords;
}

/** Cover of one locked application window (placeholder until its view arrives). */
export function WindowCoverView({ targetKey, winId, client }: WindowCoverViewProps) {
  const translate = useTranslateText();
  const [snapshot] = useSnapshotStore(client);
  useLanguageSetting(snapshot?.settings.language);
  useTrayClass(false);
  useSystemColorScheme(true);

  const [info, setInfo] = useState<OverlayInfo | null>(null);
  const [error, setError] = useState<NormalizedError | null>(null);

  useEffect(() => {
    let active = true;
    const fetchInfo = () => {
      client.invokeExtension<OverlayInfo>("apex.get_window_overlay_info", { targetKey, winId }).then(
        (reply) => {
          if (!active) return;
          setInfo(reply);
          setError(null);
        },
        (caught: unknown) => {
          if (active) setError(normalizeError(caught));
        },
      );
    };
    fetchInfo();
    let unlisten: (() => void) | null = null;
    client.onEvent(SERVICES_EVENT, fetchInfo).then(
      (stop) => {
        if (active) unlisten = stop;
        else stop();
      },
      () => {},
    );
    return () => {
      active = false;
      unlisten?.();
    };
  }, [client, targetKey, winId]);

  return (
    <div className="fixed inset-0 bg-black p-6 text-white" data-view="app-shield">
      <p>{translate({ key: "app:placeholder.appShield", params: { target: targetKey, window: winId } })}</p>
      {info && (
        <>
          <p data-testid="title">{translate(info.titleLabel)}</p>
          <p data-testid="subtitle">{translate(info.subtitleLabel)}</p>
        </>
      )}
      {error !== null && (
        <p role="alert" data-testid="error">
          {translate(error)}
        </p>
      )}
    </div>
  );
}
