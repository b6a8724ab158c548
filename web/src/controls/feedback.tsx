// Notices, pills, figures, empty states and the small text styles.
import { CircleAlert, Info, TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";

export type NoticeTone = "info" | "warning" | "error";

const NOTICE_ICONS = { info: Info, warning: TriangleAlert, error: CircleAlert } as const;

export function Notice({ tone = "info", action, children, testId }: { tone?: NoticeTone; action?: ReactNode; children: ReactNode; testId?: string }) {
  const Icon = NOTICE_ICONS[tone];
  return (
    <div className={`settings-notice is-${tone}`} role={tone === "error" ? "alert" : "status"} data-testid={testId}>
      <Icon size={15} strokeWidth={2} aria-hidden="true" className="settings-notice-icon" />
      <div className="settings-notice-text">{children}</div>
      {action && <div className="settings-notice-action">{action}</div>}
    </div>
  );
}

export type PillTone = "gray" | "green" | "blue" | "orange";

export function Pill({ tone = "gray", dot, children }: { tone?: PillTone; dot?: boolean; children: ReactNode }) {
  return (
    <span className={`settings-pill is-${tone}`}>
      {dot && <span className="settings-pill-dot" aria-hidden="true" />}
      {children}
    </span>
  );
}

export interface StatItem {
  label: ReactNode;
  value: ReactNode;
  tone?: PillTone | "red";
}

export function Stats({ items }: { items: readonly StatItem[] }) {
  return (
    <dl className="settings-stats">
      {items.map((item, index) => (
        <div key={index} className={item.tone ? `settings-stat is-${item.tone}` : "settings-stat"}>
          <dt>{item.label}</dt>
          <dd>{item.value}</dd>
        </div>
      ))}
    </dl>
  );
}

export function EmptyState({ icon, title, hint }: { icon?: ReactNode; title: ReactNode; hint?: ReactNode }) {
  return (
    <div className="settings-empty">
      {icon && <span className="settings-empty-icon">{icon}</span>}
      <p className="settings-empty-title">{title}</p>
      {hint && <p className="settings-empty-hint">{hint}</p>}
    </div>
  );
}

export function Readout({ children }: { children: ReactNode }) {
  return <span className="settings-readout">{children}</span>;
}

export function Note({ children }: { children: ReactNode }) {
  return <p className="settings-note">{children}</p>;
}

export function Footnote({ children }: { children: ReactNode }) {
  return <p className="settings-footnote">{children}</p>;
}
