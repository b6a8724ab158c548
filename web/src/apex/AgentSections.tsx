import { Bot } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, CollapsibleCard, FieldRow, InstantSliderRow, Notice, Row, Section, SwitchRow } from "../controls";
import type { SectionProps } from "../extension/types";
import { useTranslateText } from "../i18n/useTranslateText";
import { useClient } from "../ipc/ClientContext";
import { useAsyncAction } from "../state/useAsyncAction";
import { DIFFERENTIAL_KEY, readDifferential } from "./screenAppearance";

/** Whether the lock screens show the agent's task, and a sample task to try it with. */
export function AgentSections({ snapshot, updateSettings }: SectionProps) {
  const { t } = useTranslation();
  const config = readDifferential(snapshot.settings);
  const own = snapshot.displays.filter((d) => config.screenOverrides[d.hardwareId]?.enabledCustomAppearance);
  const locked = snapshot.lockState.isLocked;

  const setDefault = (on: boolean) =>
    void updateSettings((s) => ({
      ...s,
      extensions: { ...s.extensions, [DIFFERENTIAL_KEY]: { ...readDifferential(s), showAgentHudOnDefault: on } },
    }));
  const setScreen = (hardwareId: string, on: boolean) =>
    void updateSettings((s) => {
      const current = readDifferential(s);
      const override = current.screenOverrides[hardwareId];
      if (!override) return s;
      return {
        ...s,
        extensions: {
          ...s.extensions,
          [DIFFERENTIAL_KEY]: { ...current, screenOverrides: { ...current.screenOverrides, [hardwareId]: { ...override, showAgentHud: on } } },
        },
      };
    });

  return (
    <>
      <Section title={t("apex:agentHud.title")} icon={<Bot aria-hidden="true" />} tone="purple" testId="agent-hud">
        <SwitchRow
          title={t(own.length > 0 ? "apex:agentHud.otherScreens" : "apex:agentHud.allScreens")}
          subtitle={t("apex:agentHud.hint")}
          checked={config.showAgentHudOnDefault}
          disabled={locked}
          change={setDefault}
        />
        {own.map((display) => (
          <SwitchRow
            key={display.hardwareId}
            title={display.name}
            checked={config.screenOverrides[display.hardwareId]!.showAgentHud}
            disabled={locked}
            change={(on) => setScreen(display.hardwareId, on)}
          />
        ))}
      </Section>
      <Section plain testId="agent-sample">
        <SampleTask snapshot={snapshot} />
      </Section>
    </>
  );
}

function SampleTask({ snapshot }: Pick<SectionProps, "snapshot">) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const client = useClient();
  const action = useAsyncAction();
  const [task, setTask] = useState(snapshot.agentStatus.currentTask);
  const [progress, setProgress] = useState(snapshot.agentStatus.progressPct ?? 65);

  const update = () =>
    void action.run(() =>
      client.pushDemoAgentUpdate(snapshot.agentStatus.agentName, task, progress, t("apex:agentHud.sampleLog", { percent: progress })),
    );

  return (
    <>
      <CollapsibleCard title={t("apex:agentHud.test")}>
        <FieldRow label={t("apex:agentHud.taskName")} value={task} change={setTask} />
        {/* Update sends the value shown, however soon after a move. */}
        <InstantSliderRow
          title={t("apex:agentHud.progress")}
          value={progress}
          min={0}
          max={100}
          step={1}
          format={(value) => t("app:common.percent", { value })}
          change={setProgress}
        />
        <Row title={t("apex:agentHud.updateSample")} subtitle={t("apex:agentHud.updateHint")}>
          <Button disabled={action.busy} onClick={update}>
            {action.busy ? t("apex:agentHud.updating") : t("apex:agentHud.update")}
          </Button>
        </Row>
      </CollapsibleCard>
      {action.error !== null && <Notice tone="error">{translate(action.error)}</Notice>}
    </>
  );
}
