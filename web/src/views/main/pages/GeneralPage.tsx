import { useCallback } from "react";
import { useTranslation } from "react-i18next";
import {
  ChoiceList,
  CollapsibleCard,
  Page,
  Pill,
  Readout,
  Row,
  Section,
  ShortcutEditor,
  SliderRow,
  SwitchRow,
} from "../../../controls";
import { languageDisplayName, SYSTEM_LANGUAGE } from "../../../i18n/language";
import { AVAILABLE_LANGUAGES } from "../../../i18n/setup";
import { useTranslateText } from "../../../i18n/useTranslateText";
import { useClient } from "../../../ipc/ClientContext";
import type { PowerConfig } from "../../../models/records";
import type { PageProps } from "../pageProps";

/** Shortcut, language, what happens while locked, and technical details. */
export function GeneralPage({ snapshot, updateSettings, onSnapshot }: PageProps) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const client = useClient();
  const { settings, capabilities } = snapshot;
  const locked = snapshot.lockState.isLocked;

  const saveShortcut = useCallback(
    async (shortcut: string) => onSnapshot(await client.setLockShortcut(shortcut)),
    [client, onSnapshot],
  );
  const setPower = <K extends keyof PowerConfig>(field: K, value: PowerConfig[K]) =>
    updateSettings((s) => ({ ...s, power: { ...s.power, [field]: value } }));

  const languages = [
    { value: SYSTEM_LANGUAGE, text: t("app:general.languageSystem") },
    ...AVAILABLE_LANGUAGES.map((tag) => ({ value: tag, text: languageDisplayName(tag) })),
  ];

  return (
    <Page>
      <Section title={t("app:general.shortcuts")} width="major" testId="general-shortcuts">
        <ShortcutEditor
          title={t("app:common.lockAll")}
          value={settings.globalShortcut}
          problem={snapshot.shortcutError}
          onSave={saveShortcut}
        />
      </Section>
      <Section title={t("app:general.language")} width="minor" plain testId="general-language">
        <ChoiceList
          label={t("app:general.language")}
          value={settings.language}
          options={languages}
          disabled={locked}
          change={(language) => void updateSettings((s) => ({ ...s, language }))}
        />
      </Section>
      <Section title={t("app:general.whileLocked")} tiles testId="general-power">
        <SwitchRow
          title={t("app:general.keepAwake")}
          checked={settings.power.preventIdleSleep}
          disabled={locked}
          change={(on) => void setPower("preventIdleSleep", on)}
        />
        <SwitchRow
          title={t("app:general.lid")}
          subtitle={t("app:general.lidHint")}
          checked={settings.power.clamshellKeepAwake}
          disabled={locked}
          change={(on) => void setPower("clamshellKeepAwake", on)}
        />
        {settings.power.clamshellKeepAwake && (
          <SliderRow
            title={t("app:general.lidBattery")}
            value={settings.power.clamshellMinBatteryPct}
            min={10}
            max={50}
            step={5}
            disabled={locked}
            format={(value) => t("app:common.percent", { value })}
            change={(value) => setPower("clamshellMinBatteryPct", value)}
            testId="lid-battery"
          />
        )}
      </Section>
      <Section width="full" plain testId="general-details">
        <CollapsibleCard title={t("app:general.details")}>
          <Row title={t("app:general.power")}>
            <Readout>
              {t(capabilities.onAcPower ? "app:general.powerPlugged" : "app:general.powerBattery", {
                percent: capabilities.batteryPercent,
              })}
            </Readout>
          </Row>
          <Row title={t("app:general.port")}>
            <Readout>{`127.0.0.1:${capabilities.bridgePort}`}</Readout>
          </Row>
          {snapshot.registeredPlugins.map((plugin) => (
            <Row key={plugin.id} title={translate(plugin.name)} detail={plugin.id}>
              <Pill tone={plugin.active ? "green" : "gray"}>{t(plugin.active ? "app:common.on" : "app:common.inactive")}</Pill>
            </Row>
          ))}
        </CollapsibleCard>
      </Section>
    </Page>
  );
}
