import { useTranslation } from "react-i18next";
import { Button, Link, Notice, Row } from "../../controls";
import { useClient } from "../../ipc/ClientContext";
import type { NormalizedError } from "../../i18n/text";
import { useTranslateText } from "../../i18n/useTranslateText";
import type { FullAppSnapshot } from "../../models/records";

// The pages on which a missing Accessibility grant matters most.
const ACCESS_PAGES = new Set(["shield", "auto-lock"]);

interface NoticesProps {
  snapshot: FullAppSnapshot;
  pageId: string;
  brand: string;
  saveError: NormalizedError | null;
  clearSaveError(): void;
}

/** What the frame shows above every page: the Accessibility card, the lock error, the save error. */
export function Notices({ snapshot, pageId, brand, saveError, clearSaveError }: NoticesProps) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const client = useClient();
  const { lockError } = snapshot.lockState;
  const needsAccess = !snapshot.capabilities.accessibilityGranted && (ACCESS_PAGES.has(pageId) || lockError !== null);

  const requestAccess = () => {
    client
      .requestAccessibilityPermission({
        instructions: t("app:check.dragApp"),
        manual: t("app:check.manualAdd", { app: brand }),
        detail: t("app:check.grantHint"),
        repair: t("app:check.repairAccess"),
        close: t("app:common.close"),
      })
      .catch(() => {});
  };

  if (!needsAccess && lockError === null && saveError === null) return null;
  return (
    <div className="window-notices">
      {needsAccess && (
        <div className="settings-card window-access-card" data-testid="accessibility-card">
          <Row title={t("app:check.accessibility")} subtitle={t("app:check.accessibilityHint", { app: brand })}>
            <Button variant="default" onClick={requestAccess}>
              {t("app:check.grant")}
            </Button>
          </Row>
        </div>
      )}
      {lockError !== null && (
        <Notice tone="error" testId="lock-error">
          {translate(lockError)}
        </Notice>
      )}
      {saveError !== null && (
        <Notice tone="error" testId="save-error" action={<Link onClick={clearSaveError}>{t("app:common.close")}</Link>}>
          {translate(saveError)}
        </Notice>
      )}
    </div>
  );
}
