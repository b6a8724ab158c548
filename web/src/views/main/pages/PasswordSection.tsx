import { KeyRound } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { FieldRow, FormActions, FormScope, Link, Notice, Pill, Section, SwitchRow } from "../../../controls";
import { keyPlatform } from "../../../format/platform";
import { TextError } from "../../../i18n/text";
import { useTranslateText } from "../../../i18n/useTranslateText";
import { useClient } from "../../../ipc/ClientContext";
import { returnKeyName } from "../../../platform/keyHints";
import { useAsyncAction } from "../../../state/useAsyncAction";
import type { PageProps } from "../pageProps";

type Form = "set" | "change" | "remove" | null;

/** Setting, changing and removing the password, and instant unlock. */
export function PasswordSection({ snapshot, updateSettings, onSnapshot }: Pick<PageProps, "snapshot" | "updateSettings" | "onSnapshot">) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const client = useClient();
  const action = useAsyncAction();
  const [form, setForm] = useState<Form>(null);
  const [done, setDone] = useState<string | null>(null);
  const [current, setCurrent] = useState("");
  const [next, setNext] = useState("");
  const [confirm, setConfirm] = useState("");
  const { passwordSet } = snapshot;
  const locked = snapshot.lockState.isLocked;

  const open = (which: Form) => {
    setForm(which);
    setDone(null);
    setCurrent("");
    setNext("");
    setConfirm("");
    action.clearError();
  };
  // A password set or removed elsewhere closes the form.
  useEffect(() => setForm(null), [passwordSet]);

  const checked = passwordSet ? form !== "remove" : form === "set";
  const toggle = (on: boolean) => {
    if (passwordSet) open(on ? null : "remove");
    else open(on ? "set" : null);
  };

  const submitPassword = () =>
    void action.run(async () => {
      if (next.trim() !== confirm.trim()) throw new TextError({ key: "app:password.mismatch" });
      const wasSet = passwordSet;
      onSnapshot(await client.updatePassword(wasSet ? current : "", next));
      setForm(null);
      setDone(t(wasSet ? "app:password.changed" : "app:password.wasSet"));
    });
  const submitRemoval = () =>
    void action.run(async () => {
      onSnapshot(await client.removePassword(current));
      setForm(null);
      setDone(t("app:password.removed"));
    });

  const subtitle = !passwordSet ? t("app:password.noneHint") : form === null ? <Link onClick={() => open("change")}>{t("app:check.changePassword")}</Link> : undefined;
  const error = action.error !== null ? <Notice tone="error">{translate(action.error)}</Notice> : null;

  return (
    <Section title={t("app:common.password")} icon={<KeyRound aria-hidden="true" />} width="major" footer={t("app:unlock.attempts")} testId="password">
      {passwordSet && (
        <div className="settings-row">
          <span className="settings-dots" aria-hidden="true">
            {"••••••"}
            <span className="settings-caret" />
          </span>
        </div>
      )}
      <SwitchRow
        title={t("app:password.use")}
        subtitle={subtitle}
        tag={done !== null ? <Pill tone="green">{done}</Pill> : undefined}
        checked={checked}
        disabled={locked}
        change={toggle}
        testId="password-switch"
      />
      {(form === "set" || form === "change") && (
        <FormScope onSubmit={submitPassword}>
          {passwordSet && <FieldRow label={t("app:password.current")} secret value={current} change={setCurrent} autoFocus />}
          <FieldRow label={t("app:password.new")} placeholder={t("app:password.minimum")} secret value={next} change={setNext} autoFocus={!passwordSet} />
          <FieldRow label={t("app:password.confirm")} secret value={confirm} change={setConfirm} />
          {error && <div className="settings-row">{error}</div>}
          <FormActions
            submit={action.busy ? t("app:common.saving") : t("app:common.save")}
            ready={next !== "" && confirm !== "" && (!passwordSet || current !== "")}
            pending={action.busy}
            onCancel={() => open(null)}
          />
        </FormScope>
      )}
      {form === "remove" && (
        <FormScope onSubmit={submitRemoval}>
          <FieldRow label={t("app:password.current")} hint={t("app:password.removeHint")} secret value={current} change={setCurrent} autoFocus />
          {error && <div className="settings-row">{error}</div>}
          <FormActions submit={t("app:password.remove")} ready={current !== ""} pending={action.busy} onCancel={() => open(null)} />
        </FormScope>
      )}
      <SwitchRow
        title={t("app:unlock.instant")}
        subtitle={t("app:unlock.instantHint", { key: returnKeyName(keyPlatform()) })}
        checked={snapshot.settings.unlock.stealthBlindPin}
        disabled={locked}
        change={(on) => void updateSettings((s) => ({ ...s, unlock: { ...s.unlock, stealthBlindPin: on } }))}
      />
    </Section>
  );
}
