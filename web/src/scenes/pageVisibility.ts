// Whether anybody can see this page. The document's own visibility covers a
// hidden or minimised window where the engine reports it; the desktop
// framework adds what the engine does not know (window.__DESKAPP__.visibility:
// "hidden", or "covered" by the app's own windows kept above it, the shields).
import { useSyncExternalStore } from "react";

type DeskappVisibility = "visible" | "hidden" | "covered";

/** The DOM event the desktop framework fires on window when `visibility` changes. */
export const VISIBILITY_EVENT = "deskapp-visibility";

interface DeskappVisibilitySource {
  visibility?: DeskappVisibility;
}

let seeThrough = false;
const listeners = new Set<() => void>();

function deskappVisibility(): DeskappVisibility {
  const bridge = (window as unknown as { __DESKAPP__?: DeskappVisibilitySource }).__DESKAPP__;
  return bridge?.visibility ?? "visible";
}

/** True while the page can be seen: its frame loops draw only then. */
export function isPageShown(): boolean {
  if (typeof document !== "undefined" && document.visibilityState === "hidden") return false;
  if (typeof window === "undefined") return true;
  const visibility = deskappVisibility();
  if (visibility === "hidden") return false;
  // Covers one can look through leave what lies under them in sight.
  return visibility !== "covered" || seeThrough;
}

/**
 * Whether the shields show a see-through cover, so that a window they cover
 * is still seen; the views set it from their snapshot.
 */
export function setSeeThroughCovers(on: boolean): void {
  if (seeThrough === on) return;
  seeThrough = on;
  notify();
}

function notify(): void {
  for (const listener of [...listeners]) listener();
}

/** Calls `listener` whenever the page may have been hidden or shown; answers a function that stops it. */
export function onPageShownChange(listener: () => void): () => void {
  if (listeners.size === 0 && typeof window !== "undefined") {
    document.addEventListener("visibilitychange", notify);
    window.addEventListener(VISIBILITY_EVENT, notify);
  }
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0 && typeof window !== "undefined") {
      document.removeEventListener("visibilitychange", notify);
      window.removeEventListener(VISIBILITY_EVENT, notify);
    }
  };
}

/** React's view of isPageShown(), re-read on every change. */
export function usePageShown(): boolean {
  return useSyncExternalStore(onPageShownChange, isPageShown, () => true);
}
