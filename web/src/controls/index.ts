// The shared controls every page of the main window and the tray panel are built from.
import "./controls.css";

export { Button, Link, type ButtonVariant } from "./buttons";
export { ChoiceList, SegmentedChoice, type ChoiceOption } from "./choices";
export { CollapsibleCard, MoreOptions } from "./disclosure";
export { EmptyState, Footnote, Note, Notice, Pill, Readout, Stats, type NoticeTone, type PillTone, type StatItem } from "./feedback";
export { FieldRow, FormActions, FormScope, SubmitButton, TextField, type TextFieldProps } from "./form";
export { Page, Row, Section, Stack, type RowProps, type SectionProps, type Tone } from "./layout";
export { Modal } from "./Modal";
export { Select } from "./Select";
export { ShortcutEditor } from "./ShortcutEditor";
export { InstantSliderRow, SliderRow } from "./SliderRow";
export { Switch, SwitchRow } from "./SwitchRow";
export { DisabledReason, Tooltip, TooltipScope, TOOLTIP_DELAY_MS } from "./Tooltip";
