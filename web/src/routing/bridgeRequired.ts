import type { ViewName } from "./route";

/** The scheme the application serves its own pages from. */
export const APP_SCHEME = "deskapp:";

/**
 * Whether a view must show an error instead of the demo: the windows the
 * backend opens (tray, shields, window covers) are served from the app's own
 * scheme, and there a missing bridge means a failed injection, never a demo.
 */
export function bridgeMissing(view: ViewName, protocol: string, hasBridge: boolean): boolean {
  return view !== "main" && protocol === APP_SCHEME && !hasBridge;
}
