import * as RadixSwitch from "@radix-ui/react-switch";
import { useId, type ReactNode } from "react";
import { Row } from "./layout";
import { DisabledReason } from "./Tooltip";

export interface SwitchProps {
  checked: boolean;
  change(checked: boolean): void;
  disabled?: boolean;
  label?: string;
  labelledBy?: string;
}

export function Switch({ checked, change, disabled, label, labelledBy }: SwitchProps) {
  return (
    <RadixSwitch.Root
      className="settings-switch"
      checked={checked}
      onCheckedChange={change}
      disabled={disabled}
      aria-label={label}
      aria-labelledby={labelledBy}
    >
      <RadixSwitch.Thumb className="settings-switch-thumb" />
    </RadixSwitch.Root>
  );
}

export interface SwitchRowProps {
  title: ReactNode;
  subtitle?: ReactNode;
  checked: boolean;
  change(checked: boolean): void;
  disabled?: boolean;
  reason?: string;
  tag?: ReactNode;
  icon?: ReactNode;
  below?: ReactNode;
  testId?: string;
}

export function SwitchRow({ title, subtitle, checked, change, disabled, reason, tag, icon, below, testId }: SwitchRowProps) {
  const titleId = useId();
  return (
    <Row
      title={<span id={titleId}>{title}</span>}
      subtitle={subtitle}
      tag={tag}
      icon={icon}
      below={below}
      testId={testId}
    >
      <DisabledReason reason={disabled ? reason : undefined}>
        <Switch checked={checked} change={change} disabled={disabled} labelledBy={titleId} />
      </DisabledReason>
    </Row>
  );
}
