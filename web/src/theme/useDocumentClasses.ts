import { useEffect } from "react";

const LIGHT_QUERY = "(prefers-color-scheme: light)";

/** Keeps the document's `data-theme` attribute on the system colour scheme. */
export function useSystemColorScheme(enabled: boolean): void {
  useEffect(() => {
    if (!enabled) return;
    const media = window.matchMedia(LIGHT_QUERY);
    const apply = () => {
      document.documentElement.dataset.theme = media.matches ? "light" : "dark";
    };
    apply();
    media.addEventListener("change", apply);
    return () => media.removeEventListener("change", apply);
  }, [enabled]);
}

/** Sets or clears the tray's "is-tray" class on the document element. */
export function useTrayClass(isTray: boolean): void {
  useEffect(() => {
    document.documentElement.classList.toggle("is-tray", isTray);
  }, [isTray]);
}
