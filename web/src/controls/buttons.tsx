import type { ReactNode } from "react";

export type ButtonVariant = "outline" | "default" | "destructive" | "ghost";

interface ButtonProps {
  children: ReactNode;
  onClick?: () => void;
  disabled?: boolean;
  variant?: ButtonVariant;
  label?: string;
  testId?: string;
}

export function Button({ children, onClick, disabled, variant = "outline", label, testId }: ButtonProps) {
  return (
    <button
      type="button"
      className={`settings-button is-${variant}`}
      onClick={onClick}
      disabled={disabled}
      aria-label={label}
      data-testid={testId}
    >
      {children}
    </button>
  );
}

interface LinkProps {
  children: ReactNode;
  onClick?: () => void;
  disabled?: boolean;
  tone?: "default" | "destructive";
  testId?: string;
}

export function Link({ children, onClick, disabled, tone = "default", testId }: LinkProps) {
  return (
    <button
      type="button"
      className={tone === "destructive" ? "settings-link is-destructive" : "settings-link"}
      onClick={onClick}
      disabled={disabled}
      data-testid={testId}
    >
      {children}
    </button>
  );
}
