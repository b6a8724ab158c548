import { useEffect, useState } from "react";
import { applyLanguageSetting, i18n, resolveSetting } from "./setup";

/**
 * Applies a view's language setting whenever it changes and whenever the
 * system's language list changes. Answers whether the language is ready;
 * once ready it stays ready for the life of the view. With no setting
 * (no snapshot yet) nothing is applied and the language is not ready.
 */
export function useLanguageSetting(setting: string | undefined): boolean {
  const [ready, setReady] = useState(false);

  useEffect(() => {
    if (setting === undefined) return;
    const apply = () => {
      applyLanguageSetting(setting);
      if (i18n.language === resolveSetting(setting)) setReady(true);
    };
    apply();
    window.addEventListener("languagechange", apply);
    return () => window.removeEventListener("languagechange", apply);
  }, [setting]);

  return ready;
}
