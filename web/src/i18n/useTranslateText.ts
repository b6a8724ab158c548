import { useCallback } from "react";
import { useTranslation } from "react-i18next";
import type { TextOrWords } from "../models/records";
import { i18n } from "./setup";
import { translateText } from "./text";

/** `translateText` with the page's translation, re-rendering the view on language changes. */
export function useTranslateText(): (value: TextOrWords | null | undefined) => string {
  const language = useTranslation().i18n.language;
  return useCallback((value) => translateText(i18n, value), [language]);
}
