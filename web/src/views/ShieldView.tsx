import type { CurtainExtension } from "../extension/types";
import type { CommandClient } from "../ipc/commands";
import { useTranslateText } from "../i18n/useTranslateText";
import type { FullAppSnapshot } from "../models/records";

interface ShieldViewProps {
  snapshot: FullAppSnapshot;
  hardwareId: string;
  client: CommandClient;
  extension: CurtainExtension;
}

/** Lock screen of one display (placeholder until its view arrives). */
export function ShieldView({ hardwareId }: ShieldViewProps) {
  const translate = useTranslateText();
  return (
    <div className="fixed inset-0 bg-black p-8 text-white" data-view="shield" data-hw-id={hardwareId}>
      {translate({ key: "app:placeholder.shield", params: { display: hardwareId } })}
    </div>
  );
}
