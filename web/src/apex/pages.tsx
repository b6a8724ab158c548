// The edition's own main-window pages.
import { AppWindow } from "lucide-react";
import type { ExtensionPage } from "../extension/types";
import { WindowsPage } from "./windows/WindowsPage";

export const windowsPage: ExtensionPage = {
  id: "windows",
  labelKey: "apex:page.windows.title",
  descriptionKey: "apex:page.windows.description",
  icon: <AppWindow size={13} strokeWidth={1.9} aria-hidden="true" />,
  group: "lock",
  after: "shield",
  render: () => <WindowsPage />,
};
