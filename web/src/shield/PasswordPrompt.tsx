import { useTranslation } from "react-i18next";
import { keyPlatform } from "../format/platform";
import { useTranslateText } from "../i18n/useTranslateText";
import type { FullAppSnapshot } from "../models/records";
import { PanelRow } from "./PanelBand";
import { secondsLeft } from "./secondsLeft";
import { keyLegend } from "./shieldState";
import { useClock } from "./useClock";

const WAIT_KEY = "backend:password.wait";

function Dots({ count }: { count: number }) {
  const { t } = useTranslation();
  return (
    <div
      className="flex h-4 items-center gap-4"
      role="img"
      aria-label={t("app:shield.entered", { count })}
      data-testid="pin-dots"
      data-count={count}
    >
      {Array.from({ length: count }, (_, i) => (
        <span key={i} className="size-4 rounded-full bg-white" />
      ))}
    </div>
  );
}

function Legend({ snapshot }: { snapshot: FullAppSnapshot }) {
  const { t } = useTranslation();
  const words = keyLegend(snapshot.capabilities.os, keyPlatform());
  const entries: Array<[string, string]> = [[words.enter, t("app:common.unlock")]];
  if (snapshot.capabilities.biometricsAvailable && snapshot.settings.unlock.biometricsEnabled) {
    entries.push([words.biometricKey, t("app:shield.use", { name: words.biometricName })]);
  }
  entries.push(["Esc", t("app:common.close")]);
  return (
    <dl className="flex flex-wrap gap-x-6 gap-y-2 text-sm" data-testid="key-legend">
      {entries.map(([term, description]) => (
        <div key={term} className="flex gap-2">
          <dt className="font-semibold text-white">{term}</dt>
          <dd className="text-[#c5d0e6]">{description}</dd>
        </div>
      ))}
    </dl>
  );
}

/** The password prompt: the typed length as dots, the last failure or the wait, and the keys. */
export function PasswordPrompt({ snapshot }: { snapshot: FullAppSnapshot }) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const lock = snapshot.lockState;
  const now = useClock(lock.authRetryAtMs !== null);
  const wait = secondsLeft(lock.authRetryAtMs, now);
  // A wait message is stale once its deadline has passed.
  const error = lock.lastAuthError?.key === WAIT_KEY ? null : lock.lastAuthError;
  const message = wait > 0 ? t("app:common.tooManyAttempts", { count: wait }) : translate(error);
  return (
    <PanelRow>
      <h1 className="text-2xl font-semibold">{t("app:shield.enterPassword")}</h1>
      <Dots count={lock.pinBufferLen} />
      <p className="min-h-6 text-[#ffc48a]" role="alert" data-testid="shield-message">
        {message}
      </p>
      <Legend snapshot={snapshot} />
    </PanelRow>
  );
}
