// Which view this page is, read once from its query string.

export type ViewName = "main" | "tray" | "shield" | "app-shield";

export interface Route {
  view: ViewName;
  hwId: string;
  targetKey: string;
  winId: number;
}

export function parseRoute(search: string): Route {
  const query = new URLSearchParams(search);
  const view = query.get("view");
  return {
    view: view === "tray" || view === "shield" || view === "app-shield" ? view : "main",
    hwId: query.get("hwId") ?? "",
    targetKey: query.get("targetKey") ?? "",
    winId: Number(query.get("winId") ?? 0),
  };
}
