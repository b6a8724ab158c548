import type { FullAppSnapshot } from "../../models/records";

/** Only the bound display shows the password prompt; with none bound, every display does. */
export function isVerificationScreen(snapshot: FullAppSnapshot, hardwareId: string): boolean {
  const gate = snapshot.settings.extensions["apex.display_gate"] as { boundVerificationScreenId?: unknown } | undefined;
  const bound = gate?.boundVerificationScreenId;
  return typeof bound !== "string" || bound === hardwareId;
}
