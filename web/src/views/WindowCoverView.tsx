import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import type { CommandClient } from "../ipc/commands";
import { useLanguageSetting } from "../i18n/useLanguageSetting";
import { useTranslateText } from "../i18n/useTranslateText";
import { useSnapshotStore } from "../state/useSnapshotStore";
import { ThemeLayer } from "../windowCover/ThemeLayer";
import { UnlockForm } from "../windowCover/UnlockForm";
import { useOverlayInfo } from "../windowCover/useOverlayInfo";

interface WindowCoverViewProps {
  targetKey: string;
  winId: number;
  client: CommandClient;
}

/** The page stays see-through for the life of the cover, so its rounded corners and the Clear theme show. */
function useTransparentDocument(): void {
  useEffect(() => {
    document.documentElement.style.background = "transparent";
    document.body.style.background = "transparent";
  }, []);
}

/** The cover over one locked application window. */
export function WindowCoverView({ targetKey, winId, client }: WindowCoverViewProps) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  const [snapshot] = useSnapshotStore(client);
  useLanguageSetting(snapshot?.settings.language);
  useTransparentDocument();
  const info = useOverlayInfo(client, targetKey, winId);

  const theme = info?.effectiveTheme ?? "frosted_obsidian";
  const clear = theme === "transparent_watch";
  const title = info ? translate(info.titleLabel) : t("apex:windows.covered");
  const subtitle = !info
    ? t("app:shield.enterPassword")
    : info.allowAgentClickThrough
      ? t("apex:windows.unlockInApp")
      : translate(info.subtitleLabel);

  return (
    <div
      className={`fixed inset-0 flex flex-col justify-end overflow-hidden rounded-xl text-white select-none ${
        clear ? "border-2 border-[#5e75a8]" : "bg-black"
      }`}
      data-view="app-shield"
      data-theme-id={theme}
    >
      <ThemeLayer theme={theme} />
      <div className="relative flex flex-wrap items-center justify-between gap-3 border-t-4 border-[#5e75a8] bg-[#101a31] px-5 py-4">
        <div className="min-w-40 flex-1 overflow-hidden">
          <p className="truncate font-semibold" data-testid="title">
            {title}
          </p>
          <p className="truncate text-sm text-[#c5d0e6]" data-testid="subtitle">
            {subtitle}
          </p>
        </div>
        {info && !info.allowAgentClickThrough && <UnlockForm client={client} targetKey={targetKey} info={info} />}
      </div>
    </div>
  );
}
