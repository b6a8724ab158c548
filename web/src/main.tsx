import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import "./styles.css";
import "./disguises/register";
import { apexExtension } from "./apex/extension";
import { i18n } from "./i18n/setup";
import { api } from "./ipc/commands";
import { desktopBridge } from "./ipc/bridge";
import { bridgeMissing } from "./routing/bridgeRequired";
import { parseRoute } from "./routing/route";
import { FrameRoot } from "./views/FrameRoot";
import { MissingBridgeView } from "./views/MissingBridgeView";
import { WindowCoverView } from "./views/WindowCoverView";

const route = parseRoute(window.location.search);
const client = api();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <I18nextProvider i18n={i18n}>
      {bridgeMissing(route.view, window.location.protocol, desktopBridge() !== null) ? (
        <MissingBridgeView />
      ) : route.view === "app-shield" ? (
        <WindowCoverView targetKey={route.targetKey} winId={route.winId} client={client} />
      ) : (
        <FrameRoot route={route} client={client} extension={apexExtension} />
      )}
    </I18nextProvider>
  </StrictMode>,
);
