import { useEffect, useState, type Dispatch, type SetStateAction } from "react";
import type { FullAppSnapshot } from "../models/records";
import type { CommandClient } from "../ipc/commands";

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
  let unlisten: (() => void) | null = null;

  client.getSnapshot().then(
    (reply) => {
      if (active) apply(reply);
    },
    () => {
      // Stays absent until the first snapshot event.
    },
  );

  client
    .onSnapshot((payload) => {
      if (active) apply(payload);
    })
    .then(
      (stop) => {
        if (active) unlisten = stop;
        else stop();
      },
      () => {},
    );

  return () => {
    active = false;
    unlisten?.();
    unlisten = null;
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
