import { useEffect, useState } from "react";
import { SERVICES_EVENT, type CommandClient } from "../ipc/commands";
import type { WindowOverlayInfo } from "./overlayInfo";

/**
 * The overlay information of one target, fetched at once and again on every
 * services event. A failed fetch keeps what was there before.
 */
export function useOverlayInfo(client: CommandClient, targetKey: string, winId: number): WindowOverlayInfo | null {
  const [info, setInfo] = useState<WindowOverlayInfo | null>(null);
  useEffect(() => {
    let active = true;
    const fetchInfo = () => {
      client.invokeExtension<WindowOverlayInfo>("apex.get_window_overlay_info", { targetKey, winId }).then(
        (reply) => {
          if (active) setInfo(reply);
        },
        () => {},
      );
    };
    fetchInfo();
    let unlisten: (() => void) | null = null;
    client.onEvent(SERVICES_EVENT, fetchInfo).then(
      (stop) => {
        if (active) unlisten = stop;
        else stop();
      },
      () => {},
    );
    return () => {
      active = false;
      unlisten?.();
    };
  }, [client, targetKey, winId]);
  return info;
}
