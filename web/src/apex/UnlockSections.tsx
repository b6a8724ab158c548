import { MonitorCheck, MousePointerClick } from "lucide-react";
import { useState, type MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import { InstantSliderRow, Link, Row, Section, Select, SwitchRow } from "../controls";
import type { SectionProps } from "../extension/types";
import { MAX_SPOTS, readGate, readHotspot, withGate, withHotspot, withPoint } from "./unlockExtensions";

const NOT_CONNECTED = "\u0000not-connected";

/** The edition's click-spot unlock and required display. */
export function UnlockSections(props: SectionProps) {
  return (
    <>
      <ClickSpots {...props} />
      <RequiredDisplay {...props} />
    </>
  );
}

function ClickSpots({ snapshot, updateSettings }: SectionProps) {
  const { t } = useTranslation();
  const [chosenId, setChosenId] = useState<string | null>(null);
  const [size, setSize] = useState(68);
  const config = readHotspot(snapshot.settings);
  const { displays } = snapshot;
  const display = displays.find((d) => d.hardwareId === chosenId) ?? displays[0] ?? null;
  const full = config.points.length >= MAX_SPOTS;
  const locked = snapshot.lockState.isLocked;

  const place = (event: MouseEvent<HTMLDivElement>) => {
    if (!display || full || locked) return;
    const box = event.currentTarget.getBoundingClientRect();
    const point = {
      id: crypto.randomUUID(),
      screenHardwareId: display.hardwareId,
      screenName: display.name,
      xNorm: (event.clientX - box.left) / box.width,
      yNorm: (event.clientY - box.top) / box.height,
      radiusPx: size,
    };
    void updateSettings((s) => withHotspot(s, { points: withPoint(readHotspot(s).points, point) }));
  };

  return (
    <Section
      title={t("apex:hotspot.title")}
      icon={<MousePointerClick aria-hidden="true" />}
      tone="purple"
      footer={config.enabled ? t(full ? "apex:hotspot.full" : "apex:hotspot.add", { count: MAX_SPOTS }) : undefined}
      testId="click-spots"
    >
      <SwitchRow
        title={t("apex:hotspot.enable")}
        subtitle={t(config.enabled && config.points.length === 0 ? "apex:hotspot.addToUse" : "apex:hotspot.enableHint")}
        checked={config.enabled}
        disabled={locked}
        change={(enabled) => void updateSettings((s) => withHotspot(s, { enabled }))}
      />
      {config.enabled && (
        <>
          {/* The size is the page's own, not saved: a spot placed right after a move gets the size shown. */}
          <InstantSliderRow
            title={t("apex:hotspot.size")}
            value={size}
            min={30}
            max={140}
            step={1}
            format={(value) => t("apex:pixels", { value })}
            change={setSize}
            testId="spot-size"
          />
          {display && (
            <Row title={t("apex:gate.display")}>
              {config.points.length > 0 && (
                <Link tone="destructive" disabled={locked} onClick={() => void updateSettings((s) => withHotspot(s, { points: [] }))}>
                  {t("apex:hotspot.removeAll")}
                </Link>
              )}
              <Select
                label={t("apex:gate.display")}
                width={180}
                value={display.hardwareId}
                options={displays.map((d) => ({ value: d.hardwareId, text: d.name }))}
                change={setChosenId}
              />
            </Row>
          )}
          {display && (
            <div className="settings-row">
              <div
                className={full ? "curtain-screens is-full" : "curtain-screens"}
                style={{ aspectRatio: `${display.width} / ${display.height}` }}
                onClick={place}
                data-testid="spot-area"
              >
                {config.points.map((point, index) =>
                  point.screenHardwareId === display.hardwareId ? (
                    <span key={point.id} className="curtain-spot" style={{ left: `${point.xNorm * 100}%`, top: `${point.yNorm * 100}%` }}>
                      {index + 1}
                    </span>
                  ) : null,
                )}
              </div>
            </div>
          )}
        </>
      )}
    </Section>
  );
}

function RequiredDisplay({ snapshot, updateSettings }: SectionProps) {
  const { t } = useTranslation();
  const gate = readGate(snapshot.settings);
  const { displays } = snapshot;
  const bound = gate.boundVerificationScreenId;
  const missing = bound !== null && !displays.some((d) => d.hardwareId === bound);
  const locked = snapshot.lockState.isLocked;
  const options = [
    { value: "all", text: t("apex:gate.allScreens") },
    ...displays.map((d) => ({ value: d.hardwareId, text: d.name })),
    ...(missing
      ? [{ value: NOT_CONNECTED, text: t("apex:gate.disconnected", { name: gate.boundVerificationScreenName ?? t("apex:gate.display") }) }]
      : []),
  ];

  const choose = (value: string) => {
    if (value === NOT_CONNECTED) return;
    const display = displays.find((d) => d.hardwareId === value);
    void updateSettings((s) =>
      withGate(s, {
        boundVerificationScreenId: display ? display.hardwareId : null,
        boundVerificationScreenName: display ? display.name : null,
      }),
    );
  };

  return (
    <Section title={t("apex:gate.title")} icon={<MonitorCheck aria-hidden="true" />} tone="gray" testId="required-display">
      <Row title={t("apex:gate.promptScreen")}>
        <Select
          label={t("apex:gate.promptScreen")}
          width={180}
          value={bound === null ? "all" : missing ? NOT_CONNECTED : bound}
          options={options}
          disabled={locked}
          change={choose}
        />
      </Row>
      <SwitchRow
        title={t("apex:gate.strict")}
        subtitle={t("apex:gate.strictHint")}
        checked={gate.strictUnplugLockdown}
        disabled={locked}
        change={(on) => void updateSettings((s) => withGate(s, { strictUnplugLockdown: on }))}
      />
    </Section>
  );
}
