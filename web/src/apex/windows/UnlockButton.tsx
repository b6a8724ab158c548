import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../controls";
import { useClient } from "../../ipc/ClientContext";
import type { ServicesConnection } from "../useServicesConnection";
import { PasswordDialog } from "./PasswordDialog";

interface UnlockButtonProps {
  connection: ServicesConnection;
  targetKey: string;
  name: string;
  ownPassword: boolean;
}

/** Unlocks a locked window or app after its password; Touch ID only without an own password. */
export function UnlockButton({ connection, targetKey, name, ownPassword }: UnlockButtonProps) {
  const { t } = useTranslation();
  const client = useClient();
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button onClick={() => setOpen(true)}>{t("app:common.unlock")}</Button>
      {open && (
        <PasswordDialog
          title={t("apex:windows.unlockTitle", { name })}
          description={t(ownPassword ? "apex:windows.enterOwn" : "apex:windows.enterMain")}
          submitText={t("app:common.unlock")}
          submit={(password) => connection.request("apex.unlock_window_target", { targetKey, password })}
          biometrics={
            ownPassword
              ? undefined
              : () => void client.invokeExtension("apex.unlock_window_biometrics", { targetKey }).catch(() => {})
          }
          close={() => setOpen(false)}
        />
      )}
    </>
  );
}
