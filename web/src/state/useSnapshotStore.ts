import { useEffect, useState, type Dispatch, type SetStateAction } from "react";
import type { FullAppSnapshot } from "../models/records";
import type { CommandClient } from "../ipc/commands";
import { keepListening } from "../ipc/keepListening";

/**
 * Feeds `apply` with the first `getSnapshot` reply and every snapshot event,
 * each replacing the previous one whole. The returned function stops it:
 * replies and events that arrive later are dropped and the listener is
 * removed, also when the subscription itself completes only afterwards.
 */
export function subscribeSnapshots(
  client: Pick<CommandClient, "getSnapshot" | "onSnapshot">,
  apply: (snapshot: FullAppSnapshot) => void,
): () => void {
  let active = true;

  client.getSnapshot().then(
    (reply) => {
      if (active) apply(reply);
    },
    () => {
      // Stays absent until the first snapshot event.
    },
  );

  const stopListening = keepListening(() =>
    client.onSnapshot((payload) => {
      if (active) apply(payload);
    }),
  );

  return () => {
    active = false;
    stopListening();
  };
}

/** A view's copy of the backend state, with a setter for snapshots that commands answer with. */
export function useSnapshotStore(
  client: CommandClient,
): [FullAppSnapshot | null, Dispatch<SetStateAction<FullAppSnapshot | null>>] {
  const [snapshot, setSnapshot] = useState<FullAppSnapshot | null>(null);
  useEffect(() => subscribeSnapshots(client, setSnapshot), [client]);
  return [snapshot, setSnapshot];
}
