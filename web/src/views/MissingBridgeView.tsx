import { useTranslation } from "react-i18next";

/** Shown by a backend window whose page did not get the desktop bridge. */
export function MissingBridgeView() {
  const { t } = useTranslation();
  return (
    <div className="fixed inset-0 flex items-center justify-center bg-black p-8 text-white" data-view="no-bridge">
      <p role="alert" className="max-w-xl text-center text-lg">
        {t("app:standalone.noBridge")}
      </p>
    </div>
  );
}
