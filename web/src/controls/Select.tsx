import * as RadixSelect from "@radix-ui/react-select";
import { Check, ChevronDown } from "lucide-react";
import type { ChoiceOption } from "./choices";
import { DisabledReason } from "./Tooltip";

interface SelectProps<V extends string> {
  label: string;
  /** Undefined shows the placeholder, also after a choice, so the same entry can be chosen again. */
  value: V | undefined;
  options: readonly ChoiceOption<V>[];
  change(value: V): void;
  disabled?: boolean;
  reason?: string;
  width?: number;
  placeholder?: string;
}

export function Select<V extends string>({ label, value, options, change, disabled, reason, width = 140, placeholder }: SelectProps<V>) {
  return (
    <DisabledReason reason={disabled ? reason : undefined}>
      <RadixSelect.Root value={value ?? ""} onValueChange={(next) => change(next as V)} disabled={disabled}>
        <RadixSelect.Trigger className="settings-select" aria-label={label} style={{ width }}>
          <span className="settings-select-value">
            <RadixSelect.Value placeholder={placeholder} />
          </span>
          <RadixSelect.Icon className="settings-select-icon">
            <ChevronDown size={14} aria-hidden="true" />
          </RadixSelect.Icon>
        </RadixSelect.Trigger>
        <RadixSelect.Portal>
          <RadixSelect.Content className="settings-select-menu" position="popper" sideOffset={4} collisionPadding={8}>
            <RadixSelect.Viewport>
              {options.map((option) => (
                <RadixSelect.Item key={option.value} value={option.value} className="settings-select-item">
                  <RadixSelect.ItemText>{option.text}</RadixSelect.ItemText>
                  <RadixSelect.ItemIndicator className="settings-select-check">
                    <Check size={13} aria-hidden="true" />
                  </RadixSelect.ItemIndicator>
                </RadixSelect.Item>
              ))}
            </RadixSelect.Viewport>
          </RadixSelect.Content>
        </RadixSelect.Portal>
      </RadixSelect.Root>
    </DisabledReason>
  );
}
