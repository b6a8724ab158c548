import * as RadixSlider from "@radix-ui/react-slider";
import { useId, type ReactNode } from "react";
import { useDebouncedValue } from "../state/useDebouncedValue";

interface SliderRowProps {
  title: ReactNode;
  value: number;
  min: number;
  max: number;
  step?: number;
  change(value: number): void;
  format?: (value: number) => string;
  disabled?: boolean;
  testId?: string;
}

/** A labelled slider whose value is committed once the hand rests. */
export function SliderRow({ title, value, min, max, step = 1, change, format = String, disabled, testId }: SliderRowProps) {
  const [local, setLocal] = useDebouncedValue(value, change);
  const titleId = useId();
  return (
    <div className="settings-row settings-slider-row" data-testid={testId}>
      <span className="settings-row-title" id={titleId}>
        {title}
      </span>
      <RadixSlider.Root
        className="settings-slider"
        value={[local]}
        min={min}
        max={max}
        step={step}
        disabled={disabled}
        onValueChange={([next]) => next !== undefined && setLocal(next)}
      >
        <RadixSlider.Track className="settings-slider-track">
          <RadixSlider.Range className="settings-slider-range" />
        </RadixSlider.Track>
        <RadixSlider.Thumb className="settings-slider-thumb" aria-labelledby={titleId} />
      </RadixSlider.Root>
      <output className="settings-slider-value">{format(local)}</output>
    </div>
  );
}
