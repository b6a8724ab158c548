import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { CurtainExtension } from "../extension/types";
import type { CommandClient } from "../ipc/commands";
import type { FullAppSnapshot } from "../models/records";
import { CoverRenderer } from "../shield/coverLayer";
import { PictureGuard } from "./main/lock/PictureGuard";
import { PanelBand, PanelRow } from "../shield/PanelBand";
import { PasswordPrompt } from "../shield/PasswordPrompt";
import { PreviewBadge } from "../shield/PreviewBadge";
import { ReconnectPanel } from "../shield/ReconnectPanel";
import { chooseBottomPanel, resolvedCover } from "../shield/shieldState";
import { useInputForwarding } from "../shield/useInputForwarding";
import { useTransparentPage } from "../shield/useTransparentPage";

interface ShieldViewProps {
  snapshot: FullAppSnapshot;
  hardwareId: string;
  client: CommandClient;
  extension: CurtainExtension;
}

/** The lock screen of one display: its cover, the edition's overlay and the bottom panel. */
export function ShieldView({ snapshot, hardwareId, client, extension }: ShieldViewProps) {
  const { t } = useTranslation();
  const viewRef = useRef<HTMLDivElement>(null);
  const [recoveryOpen, setRecoveryOpen] = useState(false);
  const lock = snapshot.lockState;

  const content = resolvedCover(snapshot, hardwareId);
  const plugin = extension.curtainContentPlugins?.find((entry) => entry.mode === content.mode);
  const transparent = content.mode === "transparent_watch" && !plugin;
  useTransparentPage(transparent);

  const verification = extension.isVerificationScreen?.(snapshot, hardwareId) ?? true;
  const panel = chooseBottomPanel(snapshot, content.mode, verification);

  // The entry closes with its panel, so a panel that comes back offers the button again.
  if (recoveryOpen && panel !== "reconnect") setRecoveryOpen(false);
  const recoveryEntryOpen = recoveryOpen && panel === "reconnect" && snapshot.settings.unlock.allowEmergencyRecovery;
  const forwarding = !lock.ghostPassActive && !recoveryEntryOpen;
  useInputForwarding(forwarding, hardwareId, viewRef, client);

  return (
    <div
      ref={viewRef}
      className={`fixed inset-0 overflow-hidden text-white select-none ${transparent ? "bg-transparent" : "bg-black"}`}
      style={{ cursor: lock.ghostPassActive ? "none" : "default" }}
      data-view="shield"
      data-hw-id={hardwareId}
      data-forwarding={String(forwarding)}
    >
      <div className="absolute inset-0" data-testid="cover-layer">
        <PictureGuard key={content.mode} fallback={<div className="absolute inset-0 bg-black" data-testid="cover-fallback" />}>
          {plugin ? (
            plugin.render({ content, snapshot, hardwareId })
          ) : (
            <CoverRenderer content={content} settings={snapshot.settings} lockedAtMs={lock.lockedAtMs} />
          )}
        </PictureGuard>
      </div>
      {extension.renderShieldOverlay && (
        <div className="pointer-events-none absolute inset-0 z-10" data-testid="overlay-layer">
          <PictureGuard key={content.mode} fallback={null}>
            {extension.renderShieldOverlay(content, snapshot, hardwareId)}
          </PictureGuard>
        </div>
      )}
      {lock.previewAutoUnlockAtMs !== null && <PreviewBadge unlockAtMs={lock.previewAutoUnlockAtMs} />}
      {panel === "anyKey" && (
        <PanelBand name="anyKey">
          <PanelRow>
            <h1 className="text-2xl font-semibold">{t("app:shield.anyKey")}</h1>
          </PanelRow>
        </PanelBand>
      )}
      {panel === "reconnect" && (
        <PanelBand name="reconnect">
          <ReconnectPanel snapshot={snapshot} client={client} recoveryOpen={recoveryEntryOpen} setRecoveryOpen={setRecoveryOpen} />
        </PanelBand>
      )}
      {panel === "prompt" && (
        <PanelBand name="prompt">
          <PasswordPrompt snapshot={snapshot} />
        </PanelBand>
      )}
      {panel === "inUse" && (
        <PanelBand name="inUse">
          <p className="px-12 py-6 text-lg">{t("app:shield.inUse")}</p>
        </PanelBand>
      )}
    </div>
  );
}
