import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, FormScope, Modal, SubmitButton, TextField } from "../../controls";
import { useTranslateText } from "../../i18n/useTranslateText";
import { biometricNameForUserAgent } from "../../platform/biometricName";
import { useAsyncAction } from "../../state/useAsyncAction";

export interface PasswordDialogProps {
  title: string;
  description: string;
  submitText: string;
  submit(password: string): Promise<unknown>;
  biometrics?: () => void;
  close(): void;
}

/** Asks for a password; stays open with the error when the submit fails. */
export function PasswordDialog({ title, description, submitText, submit, biometrics, close }: PasswordDialogProps) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const [password, setPassword] = useState("");
  const action = useAsyncAction();

  const send = async () => {
    const typed = password;
    const done = await action.run(() => submit(typed));
    if (done) close();
    else setPassword("");
  };

  return (
    <Modal open onClose={close} title={title} description={description}>
      <FormScope onSubmit={() => void send()}>
        <div className="apex-dialog-body">
          <TextField
            label={t("app:common.password")}
            placeholder={t("app:common.password")}
            value={password}
            change={setPassword}
            secret
            autoFocus
            width={320}
            testId="dialog-password"
          />
          {action.error !== null && (
            <p className="apex-dialog-error" role="alert">
              {translate(action.error)}
            </p>
          )}
          <div className="apex-dialog-actions">
            {biometrics && (
              <Button
                onClick={() => {
                  biometrics();
                  close();
                }}
              >
                {biometricNameForUserAgent(navigator.userAgent)}
              </Button>
            )}
            <Button onClick={close} disabled={action.busy}>
              {t("app:common.cancel")}
            </Button>
            <SubmitButton disabled={action.busy || password === ""}>
              {action.busy ? t("apex:dialog.checking") : submitText}
            </SubmitButton>
          </div>
        </div>
      </FormScope>
    </Modal>
  );
}
