// Page structure: the page, stacks, sections with their cards, and rows.
import type { ReactNode } from "react";

export function Page({ children }: { children: ReactNode }) {
  return <div className="settings-page">{children}</div>;
}

export function Stack({ children }: { children: ReactNode }) {
  return <div className="settings-stack">{children}</div>;
}

export type Tone = "gray" | "blue" | "green" | "orange" | "red" | "purple";

export interface SectionProps {
  title?: ReactNode;
  subtitle?: ReactNode;
  icon?: ReactNode;
  tone?: Tone;
  action?: ReactNode;
  footer?: ReactNode;
  width?: "full" | "major" | "minor";
  tiles?: boolean;
  plain?: boolean;
  children?: ReactNode;
  testId?: string;
}

export function Section({
  title,
  subtitle,
  icon,
  tone = "blue",
  action,
  footer,
  width = "full",
  tiles = false,
  plain = false,
  children,
  testId,
}: SectionProps) {
  const hasHeader = title !== undefined || subtitle !== undefined || action !== undefined;
  return (
    <section className={`settings-section is-${width}`} data-testid={testId}>
      {hasHeader && (
        <header className="settings-section-header">
          {icon && <span className={`settings-symbol is-${tone}`}>{icon}</span>}
          <div className="settings-section-heading">
            {title !== undefined && <h2>{title}</h2>}
            {subtitle !== undefined && <p>{subtitle}</p>}
          </div>
          {action && <div className="settings-section-action">{action}</div>}
        </header>
      )}
      {plain ? children : <div className={tiles ? "settings-card is-tiles" : "settings-card"}>{children}</div>}
      {footer && <p className="settings-footnote">{footer}</p>}
    </section>
  );
}

export interface RowProps {
  title?: ReactNode;
  subtitle?: ReactNode;
  tag?: ReactNode;
  icon?: ReactNode;
  detail?: ReactNode;
  below?: ReactNode;
  muted?: boolean;
  children?: ReactNode;
  className?: string;
  testId?: string;
}

export function Row({ title, subtitle, tag, icon, detail, below, muted, children, className, testId }: RowProps) {
  const classes = ["settings-row", muted ? "is-muted" : "", className ?? ""].filter(Boolean).join(" ");
  return (
    <div className={classes} data-testid={testId}>
      <div className="settings-row-main">
        {icon && <span className="settings-row-icon">{icon}</span>}
        <div className="settings-row-text">
          {(title !== undefined || tag !== undefined) && (
            <div className="settings-row-title">
              {title !== undefined && <span className="settings-row-label">{title}</span>}
              {tag}
            </div>
          )}
          {subtitle !== undefined && <div className="settings-row-subtitle">{subtitle}</div>}
          {detail !== undefined && <div className="settings-row-detail">{detail}</div>}
        </div>
        {children !== undefined && <div className="settings-row-control">{children}</div>}
      </div>
      {below !== undefined && <div className="settings-row-below">{below}</div>}
    </div>
  );
}
