import { LifeBuoy } from "lucide-react";
import { Fragment, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, FormScope, Link, Note, Notice, Row, Section, SubmitButton, Switch, TextField } from "../../../controls";
import { useTranslateText } from "../../../i18n/useTranslateText";
import { useClient } from "../../../ipc/ClientContext";
import { useAsyncAction } from "../../../state/useAsyncAction";
import type { PageProps } from "../pageProps";

/** The recovery-code switch, and showing the code after the password. */
export function RecoverySection({ snapshot, updateSettings }: Pick<PageProps, "snapshot" | "updateSettings">) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const client = useClient();
  const action = useAsyncAction();
  const [password, setPassword] = useState("");
  const [code, setCode] = useState<string | null>(null);
  const [copied, setCopied] = useState<boolean | null>(null);
  const allowed = snapshot.settings.unlock.allowEmergencyRecovery;
  const { passwordSet } = snapshot;
  const isLocked = snapshot.lockState.isLocked;

  const forget = () => {
    setCode(null);
    setCopied(null);
  };
  // The code is forgotten as soon as the screens lock, recovery is switched
  // off (also when the reply comes after that) or the window hides: showing
  // it again needs the password again.
  useEffect(() => {
    if ((isLocked || !allowed) && code !== null) forget();
  }, [isLocked, allowed, code]);
  useEffect(() => {
    const hidden = () => document.visibilityState === "hidden" && forget();
    document.addEventListener("visibilitychange", hidden);
    return () => document.removeEventListener("visibilitychange", hidden);
  }, []);

  const reveal = () => {
    const typed = password;
    setPassword("");
    void action.run(async () => setCode(await client.revealRecoveryCode(typed)));
  };
  const copy = () => {
    if (code === null) return;
    navigator.clipboard.writeText(code).then(
      () => setCopied(true),
      () => setCopied(false),
    );
  };

  return (
    <Section
      title={t("app:recovery.title")}
      icon={<LifeBuoy aria-hidden="true" />}
      tone="orange"
      action={
        <Switch
          label={t("app:recovery.title")}
          checked={allowed}
          disabled={isLocked}
          change={(on) => void updateSettings((s) => ({ ...s, unlock: { ...s.unlock, allowEmergencyRecovery: on } }))}
        />
      }
      testId="recovery"
    >
      <div className="settings-row">
        <Note>{t("app:recovery.hint")}</Note>
      </div>
      {allowed && code === null && (
        <FormScope onSubmit={reveal}>
          <Row
            title={t("app:recovery.reveal")}
            below={action.error !== null ? <Notice tone="error">{translate(action.error)}</Notice> : undefined}
          >
            {passwordSet && (
              <TextField label={t("app:recovery.passwordLabel")} placeholder={t("app:common.password")} secret width={140} value={password} change={setPassword} />
            )}
            <SubmitButton variant="outline" disabled={action.busy || (passwordSet && password === "")}>
              {t("app:recovery.revealButton")}
            </SubmitButton>
          </Row>
        </FormScope>
      )}
      {allowed && code !== null && (
        <Row
          className="settings-code-row"
          title={t("app:recovery.title")}
          subtitle={t("app:recovery.keepSafe")}
          detail={<RecoveryCode code={code} />}
          below={copied === false ? <Notice tone="error">{t("app:recovery.copyFailed")}</Notice> : undefined}
        >
          <Link onClick={forget}>{t("app:common.hide")}</Link>
          <Button onClick={copy}>{copied ? t("app:common.copied") : t("app:common.copy")}</Button>
        </Row>
      )}
    </Section>
  );
}

/** The code in its groups: a narrow row wraps it between groups, never inside one. */
function RecoveryCode({ code }: { code: string }) {
  const groups = code.split("-");
  return (
    <code className="settings-code" data-testid="recovery-code">
      {groups.map((group, index) => (
        <Fragment key={index}>
          {index > 0 && <wbr />}
          <span className="settings-code-group">{index < groups.length - 1 ? `${group}-` : group}</span>
        </Fragment>
      ))}
    </code>
  );
}
