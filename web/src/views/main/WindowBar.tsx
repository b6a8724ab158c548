import { useLayoutEffect, useRef, type MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import { Tooltip } from "../../controls";
import { useClient } from "../../ipc/ClientContext";
import { AppIcon } from "./AppIcon";
import { createSlider, fitNavigation } from "./navigationLayout";
import type { MainPage } from "./pages";

interface WindowBarProps {
  brand: string;
  pages: readonly MainPage[];
  selectedId: string;
  onSelect(id: string): void;
  isLocked: boolean;
  isMac: boolean;
}

// Presses on these keep their own meaning; anywhere else in the bar drags the window.
const NOT_DRAGGING = "button, a, input, select, textarea, [role=tab]";

const reducedMotion = () => window.matchMedia("(prefers-reduced-motion: reduce)").matches;

export function WindowBar({ brand, pages, selectedId, onSelect, isLocked, isMac }: WindowBarProps) {
  const { t } = useTranslation();
  const client = useClient();
  const barRef = useRef<HTMLElement>(null);
  const navRef = useRef<HTMLElement>(null);
  const sliderRef = useRef<HTMLSpanElement>(null);
  const labels = pages.map((page) => t(page.labelKey));
  const status = t(isLocked ? "app:common.locked" : "app:common.unlocked");

  const layoutRef = useRef<() => void>(() => {});
  const sliderMover = useRef<ReturnType<typeof createSlider> | null>(null);

  layoutRef.current = () => {
    const bar = barRef.current;
    const nav = navRef.current;
    const slider = sliderRef.current;
    if (!bar || !nav || !slider) return;
    fitNavigation(bar, nav);
    const tab = nav.querySelector<HTMLElement>(".window-tab.is-selected");
    if (!tab) return;
    sliderMover.current ??= createSlider(slider, reducedMotion);
    sliderMover.current.moveTo({ left: tab.offsetLeft, width: tab.offsetWidth });
  };

  // Names, status text or selection changed: fit again and move the highlight.
  useLayoutEffect(() => {
    layoutRef.current();
  }, [labels.join("\u0000"), status, selectedId]);

  useLayoutEffect(() => {
    const bar = barRef.current;
    const nav = navRef.current;
    if (!bar || !nav) return;
    const observer = new ResizeObserver(() => layoutRef.current());
    observer.observe(bar);
    observer.observe(nav);
    for (const tab of nav.querySelectorAll(".window-tab")) observer.observe(tab);
    return () => observer.disconnect();
  }, [pages.length]);

  useLayoutEffect(() => () => sliderMover.current?.stop(), []);

  const startDrag = (event: MouseEvent) => {
    if (event.button !== 0 || (event.target as Element).closest(NOT_DRAGGING)) return;
    client.startDragging().catch(() => {});
  };

  return (
    <header
      ref={barRef}
      className={isMac ? "window-bar is-mac" : "window-bar"}
      data-drag-region=""
      data-fit="0"
      onMouseDown={startDrag}
    >
      <div className="window-brand">
        <AppIcon />
        <span className="window-brand-text">{brand}</span>
      </div>
      <nav ref={navRef} className="window-nav" aria-label={t("app:nav.label")}>
        <div className="window-tabs">
          <span ref={sliderRef} className="window-tab-slider" aria-hidden="true" />
          {pages.map((page, index) => {
            const selected = page.id === selectedId;
            return (
              <Tooltip key={page.id} text={labels[index]!}>
                <button
                  type="button"
                  className={selected ? "window-tab is-selected" : "window-tab"}
                  aria-current={selected ? "page" : undefined}
                  data-page={page.id}
                  onClick={() => onSelect(page.id)}
                >
                  <span className="window-tab-icon">{page.icon}</span>
                  <span className="window-tab-label">{labels[index]}</span>
                </button>
              </Tooltip>
            );
          })}
        </div>
      </nav>
      <Tooltip text={status}>
        <div className={isLocked ? "window-status is-locked" : "window-status"} aria-label={status}>
          <span className="window-status-dot" aria-hidden="true" />
          <span className="window-status-text">{status}</span>
        </div>
      </Tooltip>
    </header>
  );
}
