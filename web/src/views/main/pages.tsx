// The main window's pages: the core ones, the edition's inserted after the
// page they name, all ordered by group.
import { Bot, History, LockKeyhole, Shield, SlidersHorizontal, Timer } from "lucide-react";
import type { ReactNode } from "react";
import type { ExtensionPage } from "../../extension/types";
import { LockScreenPage } from "./lock/LockScreenPage";
import { AgentsPage } from "./pages/AgentsPage";
import { AutoLockPage } from "./pages/AutoLockPage";
import { GeneralPage } from "./pages/GeneralPage";
import { HistoryPage } from "./pages/HistoryPage";
import { UnlockPage } from "./pages/UnlockPage";
import type { PageProps } from "./pageProps";

export type PageGroup = "lock" | "activity" | "app";

export interface MainPage {
  id: string;
  labelKey: string;
  descriptionKey: string;
  icon: ReactNode;
  group: PageGroup;
  /** Draws its own header. */
  hero?: boolean;
  render(props: PageProps): ReactNode;
}

const iconProps = { size: 15, strokeWidth: 2, "aria-hidden": true } as const;
const GROUP_ORDER: readonly PageGroup[] = ["lock", "activity", "app"];

export const CORE_PAGES: readonly MainPage[] = [
  { id: "shield", labelKey: "app:page.lock.title", descriptionKey: "app:page.lock.description", icon: <Shield {...iconProps} />, group: "lock", hero: true, render: (props) => <LockScreenPage {...props} /> },
  { id: "auto-lock", labelKey: "app:page.autoLock.title", descriptionKey: "app:page.autoLock.description", icon: <Timer {...iconProps} />, group: "lock", render: (props) => <AutoLockPage {...props} /> },
  { id: "unlock", labelKey: "app:page.unlock.title", descriptionKey: "app:page.unlock.description", icon: <LockKeyhole {...iconProps} />, group: "lock", render: (props) => <UnlockPage {...props} /> },
  { id: "agents", labelKey: "app:page.agents.title", descriptionKey: "app:page.agents.description", icon: <Bot {...iconProps} />, group: "activity", render: (props) => <AgentsPage {...props} /> },
  { id: "history", labelKey: "app:page.history.title", descriptionKey: "app:page.history.description", icon: <History {...iconProps} />, group: "activity", render: (props) => <HistoryPage {...props} /> },
  { id: "general", labelKey: "app:page.general.title", descriptionKey: "app:page.general.description", icon: <SlidersHorizontal {...iconProps} />, group: "app", render: (props) => <GeneralPage {...props} /> },
];

function fromExtension(page: ExtensionPage): MainPage {
  return {
    id: page.id,
    labelKey: page.labelKey,
    descriptionKey: page.descriptionKey,
    icon: page.icon,
    group: page.group,
    render: ({ snapshot, updateSettings }) => page.render({ snapshot, updateSettings }),
  };
}

/** The core pages with the extension's pages inserted, then ordered by group. */
export function assemblePages(core: readonly MainPage[], extra: readonly ExtensionPage[] = []): MainPage[] {
  const pages = [...core];
  for (const page of extra) {
    const at = pages.findIndex((candidate) => candidate.id === page.after);
    if (at < 0) pages.push(fromExtension(page));
    else pages.splice(at + 1, 0, fromExtension(page));
  }
  return GROUP_ORDER.flatMap((group) => pages.filter((page) => page.group === group));
}

/** The page with this id, else the first. */
export function choosePage(pages: readonly MainPage[], id: string | null | undefined): MainPage {
  return pages.find((page) => page.id === id) ?? pages[0]!;
}
