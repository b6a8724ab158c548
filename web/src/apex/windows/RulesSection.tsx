import { useTranslation } from "react-i18next";
import { EmptyState, Section, Select, SliderRow } from "../../controls";
import type { ApexServicesSnapshot } from "../servicesRecords";
import type { ServicesConnection } from "../useServicesConnection";
import { RuleCard } from "./RuleCard";
import { addableApps, windowSettingsOf } from "./windowRecords";

/** Apps that lock after the user switches away from them. */
export function RulesSection({ connection, data }: { connection: ServicesConnection; data: ApexServicesSnapshot }) {
  const { t } = useTranslation();
  const settings = windowSettingsOf(data);
  const apps = addableApps(data);
  const add = (
    <Select
      label={t("apex:rules.add")}
      placeholder={t("apex:rules.add")}
      value={undefined}
      width={120}
      options={apps.map((app) => ({ value: app.bundleId, text: app.name }))}
      disabled={apps.length === 0 || connection.busy}
      change={(bundleId) => {
        const app = apps.find((entry) => entry.bundleId === bundleId);
        if (app) void connection.call("apex.toggle_auto_lock_app", { bundleId, appName: app.name, enabled: true });
      }}
    />
  );
  return (
    // Each rule is a card of its own, under the card of the shared wait.
    <Section title={t("apex:rules.title")} action={add} plain testId="windows-rules">
      <div className="settings-card">
        <SliderRow
          title={t("apex:windows.delay")}
          value={settings.defaultInactiveDelaySec}
          min={0}
          max={30}
          step={1}
          disabled={connection.busy}
          format={(count) => t("apex:seconds", { count })}
          change={(defaultInactiveDelaySec) => connection.call("apex.save_window_settings", { ...settings, defaultInactiveDelaySec })}
          testId="windows-delay"
        />
        {data.autoAppRules.length === 0 && <EmptyState title={t("apex:rules.empty")} />}
      </div>
      {data.autoAppRules.map((rule) => (
        <RuleCard key={rule.id} connection={connection} rule={rule} />
      ))}
    </Section>
  );
}
