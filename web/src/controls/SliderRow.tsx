import * as RadixSlider from "@radix-ui/react-slider";
import { useId, type ReactNode } from "react";
import { useDebouncedValue } from "../state/useDebouncedValue";

interface SliderRowProps {
  title: ReactNode;
  value: number;
  min: number;
  max: number;
  step?: number;
  /** Returning the save's promise lets a refused value snap back once it settles. */
  change(value: number): unknown;
  format?: (value: number) => string;
  disabled?: boolean;
  testId?: string;
}

/** A labelled slider for a value the page keeps itself: every move reaches it at once. */
export function InstantSliderRow({ title, value, min, max, step = 1, change, format = String, disabled, testId }: SliderRowProps) {
  const titleId = useId();
  return (
    <div className="settings-row settings-slider-row" data-testid={testId}>
      <span className="settings-row-title" id={titleId}>
        {title}
      </span>
      <RadixSlider.Root
        className="settings-slider"
        value={[value]}
        min={min}
        max={max}
        step={step}
        disabled={disabled}
        onValueChange={([next]) => next !== undefined && change(next)}
      >
        <RadixSlider.Track className="settings-slider-track">
          <RadixSlider.Range className="settings-slider-range" />
        </RadixSlider.Track>
        <RadixSlider.Thumb className="settings-slider-thumb" aria-labelledby={titleId} />
      </RadixSlider.Root>
      <output className="settings-slider-value">{format(value)}</output>
    </div>
  );
}

/** A labelled slider whose value is committed once the hand rests. */
export function SliderRow(props: SliderRowProps) {
  const [local, setLocal] = useDebouncedValue(props.value, props.change);
  return <InstantSliderRow {...props} value={local} change={setLocal} />;
}
