import { useEffect } from "react";
import type { CurtainExtension } from "../extension/types";
import type { CommandClient } from "../ipc/commands";
import { useLanguageSetting } from "../i18n/useLanguageSetting";
import type { Route } from "../routing/route";
import { setSeeThroughCovers } from "../scenes/pageVisibility";
import { useSnapshotStore } from "../state/useSnapshotStore";
import { useSystemColorScheme, useTrayClass } from "../theme/useDocumentClasses";
import { MainWindow } from "./main/MainWindow";
import { ShieldView } from "./ShieldView";
import { TrayView } from "./TrayView";

interface FrameRootProps {
  route: Route;
  client: CommandClient;
  extension: CurtainExtension;
}

/** Root of the main window, the tray panel and the lock screens. */
export function FrameRoot({ route, client, extension }: FrameRootProps) {
  const isShield = route.view === "shield";
  const isTray = route.view === "tray";
  const [snapshot, setSnapshot] = useSnapshotStore(client);

  const seeThrough =
    !!snapshot?.lockState.isLocked &&
    snapshot.lockState.lockedScreenIds.some((id) => snapshot.resolvedScreenCurtains[id]?.mode === "transparent_watch");
  useEffect(() => setSeeThroughCovers(seeThrough), [seeThrough]);
  useTrayClass(isTray);
  useSystemColorScheme(!isShield);
  const languageReady = useLanguageSetting(snapshot?.settings.language);

  if (snapshot && isShield) {
    const hardwareId = route.hwId || snapshot.displays[0]?.hardwareId || "";
    return <ShieldView snapshot={snapshot} hardwareId={hardwareId} client={client} extension={extension} />;
  }
  if (!snapshot || !languageReady) {
    if (isTray || isShield) return null;
    return <div className="fixed inset-0 bg-background" data-testid="main-waiting" />;
  }
  if (isTray) {
    return <TrayView snapshot={snapshot} setSnapshot={setSnapshot} client={client} extension={extension} />;
  }
  return <MainWindow snapshot={snapshot} setSnapshot={setSnapshot} client={client} extension={extension} />;
}
