import { Timer } from "lucide-react";
import { useTranslation } from "react-i18next";
import { ChoiceList, Note, Page, Readout, Section } from "../../../controls";
import type { PageProps } from "../pageProps";

export const IDLE_MINUTES = [1, 2, 5, 10, 15, 30, 60];

/** What locks the screens without being asked: inactivity, and the edition's sections. */
export function AutoLockPage({ snapshot, updateSettings, extension }: PageProps) {
  const { t } = useTranslation();
  const { idleLockAvailable, ghostPassReady } = snapshot.capabilities;
  const minutes = snapshot.settings.idleLockMinutes;
  const offered = ghostPassReady ? IDLE_MINUTES : [];
  const options = [
    { value: "off", text: t("app:common.off") },
    ...offered.map((count) => ({ value: String(count), text: t("app:autoLock.minutes", { count }) })),
  ];

  return (
    <Page>
      <Section
        title={t("app:autoLock.idle")}
        icon={<Timer aria-hidden="true" />}
        plain
        action={<Readout>{minutes === null ? t("app:common.off") : t("app:autoLock.minutes", { count: minutes })}</Readout>}
        testId="idle-lock"
      >
        <Note>{t(idleLockAvailable ? "app:autoLock.idleHint" : "app:autoLock.unsupported")}</Note>
        <ChoiceList
          chips
          label={t("app:autoLock.idleAfter")}
          value={minutes === null ? "off" : String(minutes)}
          options={options}
          disabled={!idleLockAvailable}
          change={(value) => void updateSettings((s) => ({ ...s, idleLockMinutes: value === "off" ? null : Number(value) }))}
        />
      </Section>
      {extension.renderAutoLockSections?.({ snapshot, updateSettings })}
    </Page>
  );
}
