import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { TooltipScope } from "../../controls";
import { ClientProvider } from "../../ipc/ClientContext";
import { keepListening } from "../../ipc/keepListening";
import { usePushNativeTexts } from "../../i18n/nativeTexts";
import { useSettingsSaver } from "../../state/useSettingsSaver";
import type { SnapshotViewProps } from "../viewProps";
import { Notices } from "./Notices";
import { assemblePages, choosePage, CORE_PAGES } from "./pages";
import { WindowBar } from "./WindowBar";
import "./mainWindow.css";

export const DEFAULT_BRAND = "HushCurtain";

/** The main settings window: window bar, notices and the selected page. */
export function MainWindow({ snapshot, setSnapshot, client, extension }: SnapshotViewProps) {
  const { t } = useTranslation();
  const [selectedId, setSelectedId] = useState("shield");
  const { updateSettings, saveError, clearSaveError } = useSettingsSaver(snapshot, client, setSnapshot);
  const pages = useMemo(() => assemblePages(CORE_PAGES, extension.pages), [extension.pages]);
  const page = choosePage(pages, selectedId);
  const brand = extension.brandTitle ?? DEFAULT_BRAND;
  const isLocked = snapshot.lockState.isLocked;

  usePushNativeTexts(client);
  useOpenPageEvents(client, setSelectedId);

  // Nothing in the window keeps the keyboard while the screens are locked.
  useEffect(() => {
    if (isLocked && document.activeElement instanceof HTMLElement) document.activeElement.blur();
  }, [isLocked]);

  return (
    <ClientProvider client={client}>
      <TooltipScope>
        <div className="main-window" data-view="main" data-locked={String(isLocked)} data-page={page.id}>
          <WindowBar
            brand={brand}
            pages={pages}
            selectedId={page.id}
            onSelect={setSelectedId}
            isLocked={isLocked}
            isMac={snapshot.capabilities.os === "macos"}
          />
          <main className="apple-content">
            <div className="settings-scroll" key={page.id}>
              <div className="settings-pane-content settings-column">
                {!page.hero && (
                  <header className="settings-page-header">
                    <h1>{t(page.labelKey)}</h1>
                    <p>{t(page.descriptionKey)}</p>
                  </header>
                )}
                <Notices
                  snapshot={snapshot}
                  pageId={page.id}
                  brand={brand}
                  saveError={saveError}
                  clearSaveError={clearSaveError}
                />
                {page.render({ snapshot, updateSettings, onSnapshot: setSnapshot, onOpen: setSelectedId, extension })}
              </div>
            </div>
          </main>
        </div>
      </TooltipScope>
    </ClientProvider>
  );
}

/** Every "curtain://open-page" payload selects that page. */
function useOpenPageEvents(client: SnapshotViewProps["client"], select: (id: string) => void): void {
  useEffect(() => keepListening(() => client.onOpenPage((id) => select(String(id)))), [client, select]);
}
