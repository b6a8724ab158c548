import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, FormScope, Notice, Pill, SubmitButton, TextField } from "../../../controls";
import { formatDuration, formatList } from "../../../format/time";
import { useTranslateText } from "../../../i18n/useTranslateText";
import { useClient } from "../../../ipc/ClientContext";
import type { FullAppSnapshot } from "../../../models/records";
import { useAsyncAction } from "../../../state/useAsyncAction";
import { useNow } from "./useNow";

const secondsUntil = (at: number | null, now: number) => (at === null ? 0 : Math.max(0, Math.ceil((at - now) / 1000)));

/** Unlocking from the main window while a lock or a preview runs. */
export function UnlockPanel({ snapshot }: { snapshot: FullAppSnapshot }) {
  const { t, i18n } = useTranslation();
  const translate = useTranslateText();
  const client = useClient();
  const action = useAsyncAction();
  const now = useNow(500);
  const [password, setPassword] = useState("");
  const { lockState, displays, passwordSet, capabilities, settings } = snapshot;

  const locked = displays.filter((d) => lockState.lockedScreenIds.includes(d.hardwareId));
  const title =
    locked.length === displays.length
      ? t("app:lock.allLocked")
      : t("app:lock.someLocked", { screens: formatList(i18n.language, locked.map((d) => d.name)) });
  const previewing = lockState.previewAutoUnlockAtMs !== null;
  const subtitle = previewing
    ? t("app:common.autoUnlock", { count: secondsUntil(lockState.previewAutoUnlockAtMs, now) })
    : t("app:lock.duration", { duration: formatDuration(i18n, lockState.lockedAtMs === null ? 0 : now - lockState.lockedAtMs) });
  const wait = secondsUntil(lockState.authRetryAtMs, now);
  const biometrics = passwordSet && capabilities.biometricsAvailable && settings.unlock.biometricsEnabled;
  const problem = wait > 0 ? t("app:common.tooManyAttempts", { count: wait }) : lockState.lastAuthError ? translate(lockState.lastAuthError) : action.error !== null ? translate(action.error) : null;

  const submit = () => {
    const typed = password;
    void action.run(async () => {
      try {
        await client.verifyPasswordUnlock(typed);
      } finally {
        setPassword("");
      }
    });
  };

  return (
    <div className="lock-unlock" data-testid="unlock-panel">
      <div className="lock-unlock-head">
        <div>
          <div className="lock-unlock-title">{title}</div>
          <div className="lock-unlock-subtitle">{subtitle}</div>
        </div>
        <Pill tone="blue" dot>
          {t(previewing ? "app:lock.previewing" : "app:common.locked")}
        </Pill>
      </div>
      <FormScope onSubmit={submit}>
        <div className="lock-unlock-row">
          <span className="lock-unlock-label">{t("app:common.unlock")}</span>
          {passwordSet && (
            <TextField label={t("app:common.password")} placeholder={t("app:common.password")} secret width={140} value={password} change={setPassword} disabled={wait > 0} />
          )}
          <SubmitButton disabled={action.busy || (passwordSet && (wait > 0 || password === ""))}>
            {action.busy ? t("app:common.unlocking") : t("app:common.unlock")}
          </SubmitButton>
          {biometrics && (
            <Button onClick={() => void client.triggerBiometricUnlock().catch(() => {})}>
              {capabilities.os === "windows" ? "Windows Hello" : "Touch ID"}
            </Button>
          )}
        </div>
      </FormScope>
      {problem !== null && <Notice tone="error">{problem}</Notice>}
    </div>
  );
}
