import { useTranslation } from "react-i18next";
import { Row, Section, SegmentedChoice, Select, ShortcutEditor, SwitchRow } from "../../controls";
import type { ServicesConnection } from "../useServicesConnection";
import { WINDOW_THEMES } from "./themes";
import { windowSettingsOf, type LockScope, type WindowLockSettings } from "./windowRecords";
import type { ApexServicesSnapshot } from "../servicesRecords";

interface QuickLockSectionProps {
  connection: ServicesConnection;
  data: ApexServicesSnapshot;
}

/** Quick lock: the shortcut, what it locks, the default cover and click-through. */
export function QuickLockSection({ connection, data }: QuickLockSectionProps) {
  const { t } = useTranslation();
  const settings = windowSettingsOf(data);
  const save = <K extends keyof WindowLockSettings>(field: K, value: WindowLockSettings[K]) =>
    void connection.call("apex.save_window_settings", { ...settings, [field]: value });

  return (
    <Section title={t("apex:windows.quickLock")} testId="windows-quick-lock">
      <SwitchRow
        title={t("apex:windows.useShortcut")}
        checked={settings.quickShortcutEnabled}
        disabled={connection.busy}
        change={(on) => save("quickShortcutEnabled", on)}
      />
      {settings.quickShortcutEnabled && (
        <ShortcutEditor
          title={t("apex:windows.shortcut")}
          value={settings.quickShortcut}
          problem={data.shortcutError}
          onSave={(quickShortcut) => connection.request("apex.save_window_settings", { ...settings, quickShortcut })}
        />
      )}
      <Row title={t("apex:windows.scope")}>
        <SegmentedChoice<LockScope>
          label={t("apex:windows.scope")}
          value={settings.quickLockScope}
          options={[
            { value: "single_window", text: t("apex:windows.scopeWindow") },
            { value: "whole_app", text: t("apex:windows.scopeApp") },
          ]}
          disabled={connection.busy}
          change={(scope) => save("quickLockScope", scope)}
        />
      </Row>
      <Row title={t("apex:windows.defaultStyle")}>
        <Select
          label={t("apex:windows.defaultStyle")}
          value={settings.defaultCurtainTheme}
          options={WINDOW_THEMES.map((entry) => ({ value: entry.value as string, text: t(entry.labelKey) }))}
          width={110}
          disabled={connection.busy}
          change={(theme) => save("defaultCurtainTheme", theme)}
        />
      </Row>
      <SwitchRow
        title={t("apex:windows.clickThrough")}
        subtitle={t("apex:windows.clickThroughHint")}
        checked={settings.defaultAllowAgentClickThrough}
        disabled={connection.busy}
        change={(on) => save("defaultAllowAgentClickThrough", on)}
      />
    </Section>
  );
}
