import { ChevronDown, ChevronRight } from "lucide-react";
import { useId, useState, type ReactNode } from "react";

interface CollapsibleCardProps {
  title: ReactNode;
  subtitle?: ReactNode;
  icon?: ReactNode;
  summary?: ReactNode;
  defaultOpen?: boolean;
  children: ReactNode;
  testId?: string;
}

export function CollapsibleCard({ title, subtitle, icon, summary, defaultOpen = false, children, testId }: CollapsibleCardProps) {
  const [open, setOpen] = useState(defaultOpen);
  const bodyId = useId();
  return (
    <div className={open ? "settings-card settings-collapsible is-open" : "settings-card settings-collapsible"} data-testid={testId}>
      <button
        type="button"
        className="settings-collapsible-header"
        aria-expanded={open}
        aria-controls={bodyId}
        onClick={() => setOpen(!open)}
      >
        {icon && <span className="settings-row-icon">{icon}</span>}
        <span className="settings-row-text">
          <span className="settings-row-title">{title}</span>
          {subtitle !== undefined && <span className="settings-row-subtitle">{subtitle}</span>}
        </span>
        {summary !== undefined && <span className="settings-collapsible-summary">{summary}</span>}
        <ChevronDown size={15} aria-hidden="true" className="settings-collapsible-chevron" />
      </button>
      {open && (
        <div className="settings-collapsible-body" id={bodyId}>
          {children}
        </div>
      )}
    </div>
  );
}

export function MoreOptions({ label, defaultOpen = false, children }: { label: ReactNode; defaultOpen?: boolean; children: ReactNode }) {
  const [open, setOpen] = useState(defaultOpen);
  return (
    <>
      <button
        type="button"
        className={open ? "settings-more is-open" : "settings-more"}
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <ChevronRight size={14} aria-hidden="true" className="settings-more-chevron" />
        {label}
      </button>
      {open && children}
    </>
  );
}
