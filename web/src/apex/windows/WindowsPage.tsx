import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { Notice, Page } from "../../controls";
import { useTranslateText } from "../../i18n/useTranslateText";
import { useClient } from "../../ipc/ClientContext";
import { useServicesConnection } from "../useServicesConnection";
import { PasswordDialog } from "./PasswordDialog";
import { QuickLockSection } from "./QuickLockSection";
import { RulesSection } from "./RulesSection";
import { LockedWindows, OpenWindows } from "./WindowLists";
import "./windows.css";

/** The window lock: quick lock, apps that lock on their own, open windows, and what is locked now. */
export function WindowsPage() {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const connection = useServicesConnection(useClient());
  const { call, data, blocked } = connection;

  useEffect(() => {
    void call("apex.get_services_snapshot");
  }, [call]);

  return (
    <Page>
      {connection.error !== null && (
        <Notice tone="error" testId="windows-error">
          {translate(connection.error)}
        </Notice>
      )}
      {data && (
        <>
          <LockedWindows connection={connection} data={data} />
          <QuickLockSection connection={connection} data={data} />
          <RulesSection connection={connection} data={data} />
          <OpenWindows connection={connection} data={data} />
        </>
      )}
      {blocked && (
        <PasswordDialog
          title={t("apex:dialog.title")}
          description={t("apex:dialog.description")}
          submitText={t("apex:dialog.continue")}
          submit={connection.confirmBlocked}
          close={connection.cancelBlocked}
        />
      )}
    </Page>
  );
}
