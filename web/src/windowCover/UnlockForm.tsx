import { useEffect, useRef, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { CommandClient } from "../ipc/commands";
import { useTranslateText } from "../i18n/useTranslateText";
import { keyPlatform } from "../format/platform";
import { biometricNameForUserAgent } from "../platform/biometricName";
import { biometricKeys } from "../platform/keyHints";
import { useAsyncAction } from "../state/useAsyncAction";
import type { WindowOverlayInfo } from "./overlayInfo";

interface UnlockFormProps {
  client: CommandClient;
  targetKey: string;
  info: WindowOverlayInfo;
}

/** Password (and, without an own password, Touch ID) unlock of one covered target. */
export function UnlockForm({ client, targetKey, info }: UnlockFormProps) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const [password, setPassword] = useState("");
  const field = useRef<HTMLInputElement>(null);
  const action = useAsyncAction();
  const offersBiometrics = !info.hasCustomPassword;
  const keys = biometricKeys(keyPlatform());

  const startBiometrics = () => {
    client.invokeExtension("apex.unlock_window_biometrics", { targetKey }).catch(() => {});
  };

  useEffect(() => {
    const focus = () => field.current?.focus();
    focus();
    window.addEventListener("focus", focus);
    return () => window.removeEventListener("focus", focus);
  }, []);

  useEffect(() => {
    if (!offersBiometrics) return;
    const onKey = (event: KeyboardEvent) => {
      if ((event.metaKey || event.ctrlKey) && event.code === "KeyT") {
        event.preventDefault();
        startBiometrics();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const typed = password;
    void action.run(async () => {
      try {
        await client.invokeExtension("apex.unlock_window_target", { targetKey, password: typed });
      } finally {
        setPassword("");
      }
    });
  };

  const message = action.error !== null ? translate(action.error) : translate(info.lastError);
  return (
    <form className="flex flex-col gap-1" onSubmit={submit} data-testid="unlock-form">
      <div className="flex flex-wrap items-center gap-2">
        <label className="sr-only" htmlFor="window-cover-password">
          {t("app:common.password")}
        </label>
        <input
          ref={field}
          id="window-cover-password"
          type="password"
          required
          autoComplete="off"
          className="w-36 rounded-md border border-[#5e75a8] bg-[#0b1224] px-2.5 py-1.5 text-sm text-white outline-none focus:border-white"
          placeholder={info.hasCustomPassword ? t("apex:windows.appPassword") : t("app:common.password")}
          value={password}
          onChange={(event) => setPassword(event.target.value)}
        />
        <button
          type="submit"
          className="rounded-md bg-[#5e75a8] px-3 py-1.5 text-sm font-medium text-white disabled:opacity-50"
          disabled={action.busy || password === ""}
        >
          {action.busy ? t("app:common.unlocking") : t("app:common.unlock")}
        </button>
        {offersBiometrics && (
          <button
            type="button"
            className="flex items-center gap-2 rounded-md border border-[#5e75a8] px-3 py-1.5 text-sm"
            aria-keyshortcuts={keys.aria}
            onClick={startBiometrics}
          >
            {biometricNameForUserAgent(navigator.userAgent)}
            <kbd className="font-sans text-xs text-[#c5d0e6]" aria-hidden="true" data-testid="biometric-keys">
              {keys.label}
            </kbd>
          </button>
        )}
      </div>
      <p className="min-h-5 text-sm text-[#ffc48a]" role="alert" data-testid="unlock-message">
        {message}
      </p>
    </form>
  );
}
