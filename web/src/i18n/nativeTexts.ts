import { useEffect } from "react";
import type { i18n as I18n } from "i18next";
import type { NativeTexts } from "../models/records";
import type { CommandClient } from "../ipc/commands";
import { i18n as pageI18n } from "./setup";

/** The six texts the backend shows natively (tray menu, Touch ID prompts), in the current language. */
export function nativeTexts(i18n: I18n): NativeTexts {
  return {
    trayLock: i18n.t("app:common.lockAll"),
    trayPreview: i18n.t("app:lock.preview"),
    trayOpen: i18n.t("app:native.open"),
    trayQuit: i18n.t("app:native.quit"),
    unlockScreenPrompt: i18n.t("app:native.unlockScreen"),
    unlockWindowPrompt: i18n.t("app:native.unlockWindow"),
  };
}

/**
 * Pushes the native texts when the main window starts and on every language
 * change. Takes the page's instance itself, not the per-render wrapper that
 * `useTranslation` hands out, so the subscription stays put.
 */
export function usePushNativeTexts(client: CommandClient, i18n: I18n = pageI18n): void {
  useEffect(() => {
    const push = () => {
      client.setNativeTexts(nativeTexts(i18n)).catch((error: unknown) => {
        console.error("The menu text was not updated", error);
      });
    };
    push();
    i18n.on("languageChanged", push);
    return () => i18n.off("languageChanged", push);
  }, [client, i18n]);
}
