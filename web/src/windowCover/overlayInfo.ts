import type { Text, TextOrWords } from "../models/records";

/** What the edition says about one covered window. */
export interface WindowOverlayInfo {
  targetKey: string;
  windowId: number;
  titleLabel: TextOrWords;
  subtitleLabel: TextOrWords;
  effectiveTheme: string;
  hasCustomPassword: boolean;
  allowAgentClickThrough: boolean;
  lastError: Text | null;
}
