import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { CommandClient } from "../ipc/commands";
import { useTranslateText } from "../i18n/useTranslateText";
import type { FullAppSnapshot } from "../models/records";
import { useAsyncAction } from "../state/useAsyncAction";
import { PanelRow } from "./PanelBand";
import { SHIELD_CONTROL_ATTRIBUTE } from "./useInputForwarding";

const control = { [SHIELD_CONTROL_ATTRIBUTE]: "" };

function RecoveryForm({ client, onClose }: { client: CommandClient; onClose: () => void }) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const [code, setCode] = useState("");
  const action = useAsyncAction();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void action.run(() => client.emergencyUnlock(code));
  };
  return (
    <form className="flex flex-col gap-2" onSubmit={submit} data-testid="recovery-form">
      <div className="flex flex-wrap items-center gap-3">
        <label className="sr-only" htmlFor="shield-recovery-code">
          {t("app:recovery.title")}
        </label>
        <input
          id="shield-recovery-code"
          className="w-60 rounded border border-[#5e75a8] bg-[#0b1224] px-3 py-2 font-mono text-white outline-none focus:border-white"
          placeholder="XXXX-XXXX-XXXX-XXXX"
          autoComplete="off"
          spellCheck={false}
          autoFocus
          value={code}
          onChange={(event) => setCode(event.target.value)}
          {...control}
        />
        <button
          type="submit"
          className="rounded bg-[#5e75a8] px-4 py-2 font-medium text-white disabled:opacity-50"
          disabled={action.busy}
          {...control}
        >
          {t("app:common.unlock")}
        </button>
        <button type="button" className="rounded border border-[#5e75a8] px-4 py-2" onClick={onClose} {...control}>
          {t("app:common.cancel")}
        </button>
      </div>
      {action.error !== null && (
        <p className="text-[#ffc48a]" role="alert" data-testid="recovery-error">
          {translate(action.error)}
        </p>
      )}
    </form>
  );
}

interface ReconnectPanelProps {
  snapshot: FullAppSnapshot;
  client: CommandClient;
  recoveryOpen: boolean;
  setRecoveryOpen: (open: boolean) => void;
}

/** Asks for the missing displays back, and offers the recovery code where allowed. */
export function ReconnectPanel({ snapshot, client, recoveryOpen, setRecoveryOpen }: ReconnectPanelProps) {
  const { t, i18n } = useTranslation();
  // English texts write lists without the serial comma.
  const listLocale = i18n.language === "en" ? "en-GB" : i18n.language;
  const screens = new Intl.ListFormat(listLocale, { style: "long", type: "conjunction" }).format(
    snapshot.lockState.missingBoundScreens,
  );
  const recoveryAllowed = snapshot.settings.unlock.allowEmergencyRecovery && !snapshot.lockState.ghostPassActive;
  return (
    <PanelRow>
      <div>
        <h1 className="text-2xl font-semibold">{t("app:shield.reconnect")}</h1>
        <p className="mt-1 text-[#ffc48a]" data-testid="reconnect-hint">
          {t("app:shield.reconnectHint", { screens })}
        </p>
      </div>
      {recoveryAllowed &&
        (recoveryOpen ? (
          <RecoveryForm client={client} onClose={() => setRecoveryOpen(false)} />
        ) : (
          <button
            type="button"
            className="rounded border border-[#5e75a8] px-4 py-2"
            onClick={() => setRecoveryOpen(true)}
            {...control}
          >
            {t("app:shield.useRecovery")}
          </button>
        ))}
    </PanelRow>
  );
}
