import type { ReactNode } from "react";

/** The band across the bottom edge that holds every panel. */
export function PanelBand({ name, children }: { name: string; children: ReactNode }) {
  return (
    <div
      className="absolute inset-x-0 bottom-0 z-30 border-t-8 border-[#5e75a8] bg-[#101a31]"
      data-testid="shield-panel"
      data-panel={name}
    >
      {children}
    </div>
  );
}

/** Padding and spread shared by the status and reconnect panels. */
export function PanelRow({ children }: { children: ReactNode }) {
  return <div className="flex flex-wrap items-center justify-between gap-10 px-12 py-9">{children}</div>;
}
