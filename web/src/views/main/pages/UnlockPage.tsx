import { Fingerprint } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Note, Page, Section, Stack, Switch, DisabledReason } from "../../../controls";
import { keyPlatform } from "../../../format/platform";
import { biometricKeys } from "../../../platform/keyHints";
import type { PageProps } from "../pageProps";
import { PasswordSection } from "./PasswordSection";
import { RecoverySection } from "./RecoverySection";

/** How a lock ends: password, instant unlock, biometrics, recovery code. */
export function UnlockPage({ snapshot, updateSettings, onSnapshot, extension }: PageProps) {
  const { t } = useTranslation();
  const windows = snapshot.capabilities.os === "windows";
  const available = snapshot.capabilities.biometricsAvailable;
  const locked = snapshot.lockState.isLocked;
  return (
    <Page>
      <PasswordSection snapshot={snapshot} updateSettings={updateSettings} onSnapshot={onSnapshot} />
      <Stack>
        <Section
          title={windows ? "Windows Hello" : "Touch ID"}
          icon={<Fingerprint aria-hidden="true" />}
          tone="red"
          plain
          testId="biometrics"
          action={
            <DisabledReason reason={available ? undefined : t("app:unlock.biometricsMissing")}>
              <Switch
                label={windows ? "Windows Hello" : "Touch ID"}
                checked={snapshot.settings.unlock.biometricsEnabled}
                disabled={!available || locked}
                change={(on) => void updateSettings((s) => ({ ...s, unlock: { ...s.unlock, biometricsEnabled: on } }))}
              />
            </DisabledReason>
          }
        >
          <Note>{t("app:unlock.biometricsHint", { shortcut: biometricKeys(keyPlatform()).label })}</Note>
        </Section>
        <RecoverySection snapshot={snapshot} updateSettings={updateSettings} />
      </Stack>
      {extension.renderUnlockSections?.({ snapshot, updateSettings })}
    </Page>
  );
}
