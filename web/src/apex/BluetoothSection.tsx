import { Bluetooth } from "lucide-react";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { MoreOptions, Notice, Pill, Row, Section, SegmentedChoice, SliderRow, Switch, SwitchRow } from "../controls";
import type { SectionProps } from "../extension/types";
import { useTranslateText } from "../i18n/useTranslateText";
import { useClient } from "../ipc/ClientContext";
import { bluetoothStatus, sameAddress } from "./bluetoothStatus";
import type { BluetoothDeviceView, BluetoothGuardConfig } from "./servicesRecords";
import { useServicesConnection } from "./useServicesConnection";

const LISTEN_WARNINGS: Record<string, string> = {
  needs_own_app: "apex:bluetooth.listen.needsOwnApp",
  unauthorized: "apex:bluetooth.listen.unauthorized",
  unsupported: "apex:bluetooth.listen.unsupported",
};

/** The Bluetooth away lock: lock when a device the user carries leaves. */
export function BluetoothSection({ snapshot }: SectionProps) {
  const { t, i18n } = useTranslation();
  const translate = useTranslateText();
  const services = useServicesConnection(useClient());
  const { call } = services;
  useEffect(() => {
    void call("apex.get_services_snapshot");
  }, [call]);

  const data = services.data;
  if (data === null) {
    return (
      <Section title={t("apex:bluetooth.title")} icon={<Bluetooth aria-hidden="true" />} plain testId="bluetooth">
        {services.error !== null && <Notice tone="error">{translate(services.error)}</Notice>}
      </Section>
    );
  }

  const config = data.bluetoothConfig;
  const runtime = data.bluetoothRuntime;
  const canLock = snapshot.capabilities.ghostPassReady;
  const save = (change: Partial<BluetoothGuardConfig>) => call("apex.save_bluetooth_config", { ...config, ...change });
  const selected = (device: BluetoothDeviceView) => config.selectedDevices.some((d) => sameAddress(d.address, device.address));
  const toggleDevice = (device: BluetoothDeviceView, on: boolean) => {
    const others = config.selectedDevices.filter((d) => !sameAddress(d.address, device.address));
    save({ selectedDevices: on ? [...others, { address: device.address, name: device.name }] : others });
  };
  const warning = LISTEN_WARNINGS[runtime.listenState];

  return (
    <Section title={t("apex:bluetooth.title")} icon={<Bluetooth aria-hidden="true" />} testId="bluetooth">
      <SwitchRow
        title={t("apex:bluetooth.enable")}
        subtitle={<span data-testid="bluetooth-status">{bluetoothStatus(i18n, config, runtime)}</span>}
        checked={config.enabled}
        disabled={!config.enabled && !canLock}
        change={(enabled) => save({ enabled })}
      />
      {services.error !== null && (
        <div className="settings-row">
          <Notice tone="error">{translate(services.error)}</Notice>
        </div>
      )}
      {config.enabled && warning && (
        <div className="settings-row">
          <Notice tone="warning">{t(warning)}</Notice>
        </div>
      )}
      {config.enabled &&
        runtime.devices.map((device) => (
          <Row
            key={device.address}
            title={device.name}
            subtitle={device.signalDbm === null ? t("apex:bluetooth.noSignal") : t("apex:bluetooth.signalNow", { dbm: device.signalDbm })}
            tag={<Pill tone={device.near ? "green" : "gray"}>{t(device.near ? "apex:bluetooth.near" : "apex:bluetooth.away")}</Pill>}
            testId="bluetooth-device"
          >
            <Switch label={device.name} checked={selected(device)} change={(on) => toggleDevice(device, on)} />
          </Row>
        ))}
      {config.enabled && (
        <MoreOptions label={t("apex:bluetooth.more")}>
          <Row title={t("apex:bluetooth.scope")}>
            <SegmentedChoice
              label={t("apex:bluetooth.scope")}
              value={config.lockScope === "external_only" ? "external_only" : "all_screens"}
              options={[
                { value: "all_screens", text: t("apex:bluetooth.scopeAll") },
                { value: "external_only", text: t("apex:bluetooth.scopeExternal") },
              ]}
              change={(lockScope) => save({ lockScope })}
            />
          </Row>
          <SliderRow
            title={t("apex:bluetooth.delay")}
            value={config.disconnectGraceSec}
            min={2}
            max={30}
            step={1}
            format={(count) => t("apex:seconds", { count })}
            change={(disconnectGraceSec) => save({ disconnectGraceSec })}
            testId="bluetooth-grace"
          />
          <SwitchRow
            title={t("apex:bluetooth.signal")}
            subtitle={
              config.useRssiThreshold
                ? t("apex:bluetooth.signalHint", { dbm: config.rssiThresholdDbm, back: config.rssiThresholdDbm + runtime.returnMarginDb })
                : t("apex:bluetooth.signalOffHint", { count: runtime.silenceSec })
            }
            checked={config.useRssiThreshold}
            change={(useRssiThreshold) => save({ useRssiThreshold })}
          />
          {config.useRssiThreshold && (
            <SliderRow
              title={t("apex:bluetooth.line")}
              value={config.rssiThresholdDbm}
              min={-100}
              max={-40}
              step={1}
              format={(dbm) => t("apex:bluetooth.dbm", { dbm })}
              change={(rssiThresholdDbm) => save({ rssiThresholdDbm })}
            />
          )}
        </MoreOptions>
      )}
    </Section>
  );
}
