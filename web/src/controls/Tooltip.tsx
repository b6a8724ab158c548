import * as RadixTooltip from "@radix-ui/react-tooltip";
import type { ReactNode } from "react";

export const TOOLTIP_DELAY_MS = 400;

/**
 * Wraps a window so that all its tooltips share the delay. A tooltip is text
 * only, so it closes as the pointer leaves its control: kept open for the
 * pointer to reach it, it would wait for a pointer move inside the page and
 * stay up when the pointer leaves the window (past the bar's top edge).
 */
export function TooltipScope({ children }: { children: ReactNode }) {
  return (
    <RadixTooltip.Provider delayDuration={TOOLTIP_DELAY_MS} disableHoverableContent>
      {children}
    </RadixTooltip.Provider>
  );
}

interface TooltipProps {
  text: string;
  children: ReactNode;
  side?: "top" | "bottom" | "left" | "right";
}

/** A tooltip on its child, which must be able to hold a ref (a DOM element). */
export function Tooltip({ text, children, side = "bottom" }: TooltipProps) {
  return (
    <RadixTooltip.Root>
      <RadixTooltip.Trigger asChild>{children}</RadixTooltip.Trigger>
      <RadixTooltip.Portal>
        <RadixTooltip.Content className="settings-tooltip" side={side} sideOffset={6} collisionPadding={8}>
          {text}
        </RadixTooltip.Content>
      </RadixTooltip.Portal>
    </RadixTooltip.Root>
  );
}

/**
 * A disabled control cannot hold the pointer or the focus, so the reason
 * it is disabled sits on a focusable wrapper around it.
 */
export function DisabledReason({ reason, children }: { reason: string | undefined; children: ReactNode }) {
  if (!reason) return <>{children}</>;
  return (
    <Tooltip text={reason}>
      <span className="settings-reason" tabIndex={0} aria-label={reason}>
        {children}
      </span>
    </Tooltip>
  );
}
