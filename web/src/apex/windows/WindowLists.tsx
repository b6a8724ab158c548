import { useTranslation } from "react-i18next";
import { Button, CollapsibleCard, Notice, Row, Section } from "../../controls";
import { useTranslateText } from "../../i18n/useTranslateText";
import type { ApexServicesSnapshot } from "../servicesRecords";
import type { ServicesConnection } from "../useServicesConnection";
import { ThemeSelect } from "./ThemeSelect";
import { UnlockButton } from "./UnlockButton";
import { openWindowsOf, windowSubtitle } from "./windowRecords";

interface ListProps {
  connection: ServicesConnection;
  data: ApexServicesSnapshot;
}

/** Windows and apps locked by quick lock. */
export function LockedWindows({ connection, data }: ListProps) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  if (data.quickLocks.length === 0) return null;
  return (
    <Section title={t("app:common.locked")} testId="windows-locked">
      {data.quickLocks.map((lock) => (
        <Row
          key={lock.key}
          title={lock.appName}
          subtitle={translate(lock.windowTitle)}
          below={lock.lastError ? <Notice tone="error">{translate(lock.lastError)}</Notice> : undefined}
          testId={`quick-lock-${lock.key}`}
        >
          <ThemeSelect
            label={t("apex:windows.styleOf", { name: lock.appName })}
            theme={lock.themeOverride}
            disabled={connection.busy}
            change={(themeOverride) => void connection.call("apex.set_quick_lock_theme", { key: lock.key, themeOverride })}
          />
          <UnlockButton connection={connection} targetKey={lock.key} name={lock.appName} ownPassword={false} />
        </Row>
      ))}
    </Section>
  );
}

/** Every open window, with its cover and a lock button. */
export function OpenWindows({ connection, data }: ListProps) {
  const { t } = useTranslation();
  const windows = openWindowsOf(data);
  const lockedIds = new Set(data.quickLocks.map((lock) => lock.windowId));
  const refresh = (
    <Button onClick={() => void connection.call("apex.get_services_snapshot")} disabled={connection.busy}>
      {connection.busy ? t("apex:windows.refreshing") : t("apex:windows.refresh")}
    </Button>
  );
  return (
    <Section title={t("apex:windows.open")} action={refresh} plain testId="windows-open">
      <CollapsibleCard
        title={t("apex:windows.all")}
        subtitle={t("apex:windows.allHint")}
        summary={t("apex:windows.count", { count: windows.length })}
      >
        {windows.map((window) => (
          <Row key={window.windowId} title={window.ownerName} subtitle={windowSubtitle(window)} testId={`open-window-${window.windowId}`}>
            <ThemeSelect
              label={t("apex:windows.styleOf", { name: window.ownerName })}
              theme={data.perWindowThemes[String(window.windowId)]}
              disabled={connection.busy}
              change={(themeOverride) =>
                void connection.call("apex.set_per_window_theme", { windowId: window.windowId, themeOverride })
              }
            />
            {lockedIds.has(window.windowId) ? (
              <Button disabled>{t("app:common.locked")}</Button>
            ) : (
              <Button
                onClick={() => void connection.call("apex.quick_lock_window", { windowId: window.windowId })}
                disabled={connection.busy}
              >
                {t("apex:windows.lock")}
              </Button>
            )}
          </Row>
        ))}
      </CollapsibleCard>
    </Section>
  );
}
