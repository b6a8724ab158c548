import { useEffect, type RefObject } from "react";
import type { CommandClient } from "../ipc/commands";

/** Marks the panel's own controls, whose presses stay in the page. */
export const SHIELD_CONTROL_ATTRIBUTE = "data-shield-control";

/** The key's text when it is one character (one code point), else "". */
export function keyText(key: string): string {
  return [...key].length === 1 ? key : "";
}

const ignore = () => {};

/**
 * While enabled, hands every key press and mouse press to the backend. The
 * listeners sit on the window in the capture phase, so nothing in the page
 * sees the keys.
 */
export function useInputForwarding(
  enabled: boolean,
  hardwareId: string,
  viewRef: RefObject<HTMLElement | null>,
  client: CommandClient,
): void {
  useEffect(() => {
    if (!enabled) return;
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      if ((event.metaKey || event.ctrlKey) && event.code === "KeyT") {
        client.triggerBiometricUnlock().catch(ignore);
        return;
      }
      client.frontendShieldKeyInput(event.code, keyText(event.key)).catch(ignore);
    };
    const onPress = (event: MouseEvent) => {
      const target = event.target;
      if (target instanceof Element && target.closest(`[${SHIELD_CONTROL_ATTRIBUTE}]`)) return;
      const view = viewRef.current;
      if (!view) return;
      const box = view.getBoundingClientRect();
      const width = Math.max(1, box.width);
      const height = Math.max(1, box.height);
      client
        .frontendShieldClickInput(
          hardwareId,
          (event.clientX - box.left) / width,
          (event.clientY - box.top) / height,
          box.width,
          box.height,
        )
        .catch(ignore);
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("mousedown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("mousedown", onPress, true);
    };
  }, [enabled, hardwareId, viewRef, client]);
}
