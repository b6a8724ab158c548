import type { CurtainExtension } from "../extension/types";
import type { CommandClient } from "../ipc/commands";
import type { FullAppSnapshot } from "../models/records";
import { CoverRenderer } from "../scenes/CoverRenderer";

interface ShieldViewProps {
  snapshot: FullAppSnapshot;
  hardwareId: string;
  client: CommandClient;
  extension: CurtainExtension;
}

/** Lock screen of one display: for now a full-window cover of its resolved cover. */
export function ShieldView({ snapshot, hardwareId }: ShieldViewProps) {
  const content = snapshot.resolvedScreenCurtains[hardwareId];
  const display = snapshot.displays.find((d) => d.hardwareId === hardwareId);
  return (
    <div className="fixed inset-0 bg-black" data-view="shield" data-hw-id={hardwareId}>
      {content && (
        <CoverRenderer
          content={content}
          settings={snapshot.settings}
          lockedAtMs={snapshot.lockState.lockedAtMs}
          displayId={display?.displayId ?? 0}
        />
      )}
    </div>
  );
}
