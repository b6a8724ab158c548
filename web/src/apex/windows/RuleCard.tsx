import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, CollapsibleCard, FormScope, Link, Notice, Pill, Row, SubmitButton, SwitchRow, TextField } from "../../controls";
import { useTranslateText } from "../../i18n/useTranslateText";
import { useAsyncAction } from "../../state/useAsyncAction";
import type { AutoLockAppRuleView } from "../servicesRecords";
import type { ServicesConnection } from "../useServicesConnection";
import { ThemeSelect } from "./ThemeSelect";
import { UnlockButton } from "./UnlockButton";

function OwnPasswordRow({ connection, rule }: { connection: ServicesConnection; rule: AutoLockAppRuleView }) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const action = useAsyncAction();
  const [password, setPassword] = useState("");
  const send = (customPassword: string) => {
    setPassword("");
    void action.run(() => connection.request("apex.update_auto_app_rule", { ruleId: rule.id, customPassword }));
  };
  return (
    <Row
      title={t("apex:rules.ownPassword")}
      subtitle={t(rule.hasCustomPassword ? "apex:rules.ownPasswordSet" : "apex:rules.ownPasswordNone")}
      below={
        action.error !== null ? (
          <p className="apex-row-error" role="alert">
            {translate(action.error)}
          </p>
        ) : undefined
      }
    >
      {rule.hasCustomPassword && (
        <Link onClick={() => send("")} disabled={action.busy}>
          {t("apex:rules.useMain")}
        </Link>
      )}
      <FormScope onSubmit={() => password !== "" && send(password)}>
        <TextField
          label={t("app:password.new")}
          placeholder={t("app:password.minimum")}
          value={password}
          change={setPassword}
          secret
          // Wide enough for the whole "At least 4 characters" hint.
          width={160}
          testId={`rule-password-${rule.id}`}
        />
        <SubmitButton disabled={action.busy || password === ""}>{t("app:common.save")}</SubmitButton>
      </FormScope>
    </Row>
  );
}

/** One app that locks after the user switches away from it. */
export function RuleCard({ connection, rule }: { connection: ServicesConnection; rule: AutoLockAppRuleView }) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const busy = connection.busy;
  const update = (change: Record<string, unknown>) => void connection.call("apex.update_auto_app_rule", { ruleId: rule.id, ...change });
  const summary = !rule.enabled ? (
    <Pill tone="gray">{t("apex:rules.off")}</Pill>
  ) : rule.isLocked ? (
    <Pill tone="blue">{t("app:common.locked")}</Pill>
  ) : (
    <Pill tone="green">{t("app:common.unlocked")}</Pill>
  );

  return (
    <CollapsibleCard title={rule.appName} summary={summary} testId={`rule-${rule.id}`}>
      {rule.lastError && <Notice tone="error">{translate(rule.lastError)}</Notice>}
      {rule.enabled &&
        (rule.isLocked ? (
          <Row title={t("apex:rules.unlockApp")}>
            <UnlockButton connection={connection} targetKey={rule.id} name={rule.appName} ownPassword={rule.hasCustomPassword} />
          </Row>
        ) : (
          <Row title={t("apex:rules.lockApp")}>
            <Button onClick={() => void connection.call("apex.lock_auto_app_now", { ruleId: rule.id })} disabled={busy}>
              {t("apex:rules.lockNow")}
            </Button>
          </Row>
        ))}
      <SwitchRow
        title={t("apex:rules.auto")}
        checked={rule.enabled}
        disabled={busy}
        change={(enabled) =>
          void connection.call("apex.toggle_auto_lock_app", { bundleId: rule.bundleId, appName: rule.appName, enabled })
        }
      />
      <Row title={t("apex:windows.style")}>
        <ThemeSelect
          label={t("apex:windows.styleOf", { name: rule.appName })}
          theme={rule.themeOverride}
          disabled={busy}
          change={(theme) => update({ themeOverride: theme ?? "" })}
        />
      </Row>
      <SwitchRow
        title={t("apex:windows.clickThrough")}
        subtitle={t("apex:windows.clickThroughRuleHint")}
        checked={rule.allowAgentClickThrough}
        disabled={busy}
        change={(on) => update({ allowAgentClickThrough: on })}
      />
      <OwnPasswordRow connection={connection} rule={rule} />
      <Row title={t("apex:rules.removeApp")}>
        <Link tone="destructive" onClick={() => void connection.call("apex.delete_auto_app_rule", { ruleId: rule.id })} disabled={busy}>
          {t("apex:rules.remove")}
        </Link>
      </Row>
    </CollapsibleCard>
  );
}
