// Forms whose fields sit anywhere in the page layout: one hidden form per
// scope, fields and submit buttons point at it by id, so Return submits.
import { createContext, useContext, useEffect, useId, useRef, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { ButtonVariant } from "./buttons";
import { Row } from "./layout";

const FormId = createContext<string | undefined>(undefined);

export function FormScope({ onSubmit, children }: { onSubmit(): void; children: ReactNode }) {
  const id = useId();
  return (
    <FormId.Provider value={id}>
      <form
        id={id}
        hidden
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          onSubmit();
        }}
      />
      {children}
    </FormId.Provider>
  );
}

export interface TextFieldProps {
  label: string;
  value: string;
  change(value: string): void;
  placeholder?: string;
  secret?: boolean;
  decimal?: boolean;
  width?: number;
  disabled?: boolean;
  autoFocus?: boolean;
  testId?: string;
}

export function TextField({ label, value, change, placeholder, secret, decimal, width = 220, disabled, autoFocus, testId }: TextFieldProps) {
  const form = useContext(FormId);
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => {
    const input = ref.current;
    // A focused field that vanishes would leave the focus nowhere.
    return () => {
      if (input && document.activeElement === input) input.blur();
    };
  }, []);
  return (
    <input
      ref={ref}
      className="settings-field"
      form={form}
      type={secret ? "password" : "text"}
      inputMode={decimal ? "decimal" : undefined}
      aria-label={label}
      value={value}
      placeholder={placeholder}
      onChange={(event) => change(event.target.value)}
      disabled={disabled}
      autoFocus={autoFocus}
      autoComplete={secret ? "new-password" : "off"}
      autoCorrect="off"
      autoCapitalize="off"
      spellCheck={false}
      style={{ width }}
      data-testid={testId}
    />
  );
}

export function FieldRow({ hint, ...field }: TextFieldProps & { hint?: ReactNode }) {
  return (
    <Row title={field.label} subtitle={hint}>
      <TextField {...field} />
    </Row>
  );
}

interface SubmitButtonProps {
  children: ReactNode;
  disabled?: boolean;
  variant?: ButtonVariant;
  testId?: string;
}

export function SubmitButton({ children, disabled, variant = "default", testId }: SubmitButtonProps) {
  const form = useContext(FormId);
  return (
    <button type="submit" form={form} className={`settings-button is-${variant}`} disabled={disabled} data-testid={testId}>
      {children}
    </button>
  );
}

interface FormActionsProps {
  submit: ReactNode;
  cancel?: ReactNode;
  ready: boolean;
  pending: boolean;
  onCancel(): void;
}

export function FormActions({ submit, cancel, ready, pending, onCancel }: FormActionsProps) {
  const { t } = useTranslation();
  return (
    <div className="settings-row settings-form-actions">
      <button type="button" className="settings-button is-outline" onClick={onCancel} disabled={pending}>
        {cancel ?? t("app:common.cancel")}
      </button>
      <SubmitButton disabled={pending || !ready}>{submit}</SubmitButton>
    </div>
  );
}
