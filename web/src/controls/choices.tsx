import * as RadixTabs from "@radix-ui/react-tabs";
import { Check } from "lucide-react";
import type { KeyboardEvent } from "react";

export interface ChoiceOption<V extends string> {
  value: V;
  text: string;
}

interface ChoiceProps<V extends string> {
  label: string;
  value: V;
  options: readonly ChoiceOption<V>[];
  change(value: V): void;
  disabled?: boolean;
}

/** A radio group of buttons; arrow keys move the choice. */
export function ChoiceList<V extends string>({ label, value, options, change, disabled, chips = false }: ChoiceProps<V> & { chips?: boolean }) {
  const move = (event: KeyboardEvent<HTMLButtonElement>, index: number) => {
    const step = event.key === "ArrowDown" || event.key === "ArrowRight" ? 1 : event.key === "ArrowUp" || event.key === "ArrowLeft" ? -1 : 0;
    if (step === 0 || options.length === 0) return;
    event.preventDefault();
    const next = options[(index + step + options.length) % options.length]!;
    change(next.value);
    const group = event.currentTarget.parentElement;
    (group?.children[(index + step + options.length) % options.length] as HTMLElement | undefined)?.focus();
  };
  return (
    <div className={chips ? "settings-choices is-chips" : "settings-choices"} role="radiogroup" aria-label={label}>
      {options.map((option, index) => {
        const chosen = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            role="radio"
            aria-checked={chosen}
            tabIndex={chosen ? 0 : -1}
            className={chosen ? "settings-choice is-chosen" : "settings-choice"}
            disabled={disabled}
            onClick={() => change(option.value)}
            onKeyDown={(event) => move(event, index)}
          >
            <span className="settings-choice-text">{option.text}</span>
            {chosen && !chips && <Check size={14} strokeWidth={2.4} aria-hidden="true" />}
          </button>
        );
      })}
    </div>
  );
}

/** One segment per option, as a tab list. */
export function SegmentedChoice<V extends string>({ label, value, options, change, disabled }: ChoiceProps<V>) {
  return (
    <RadixTabs.Root value={value} onValueChange={(next) => change(next as V)} activationMode="automatic">
      <RadixTabs.List className="settings-segments" aria-label={label}>
        {options.map((option) => (
          <RadixTabs.Trigger key={option.value} value={option.value} className="settings-segment" disabled={disabled}>
            {option.text}
          </RadixTabs.Trigger>
        ))}
      </RadixTabs.List>
    </RadixTabs.Root>
  );
}
