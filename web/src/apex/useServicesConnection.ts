import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { NormalizedError } from "../i18n/text";
import { SERVICES_EVENT, type CommandClient } from "../ipc/commands";
import { keepListening } from "../ipc/keepListening";
import { useAsyncAction } from "../state/useAsyncAction";
import {
  asServicesSnapshot,
  createServicesRequester,
  mergeServicesSnapshot,
  type BlockedCall,
  type ServicesParams,
} from "./servicesConnection";
import type { ApexServicesSnapshot } from "./servicesRecords";

export interface ServicesConnection {
  data: ApexServicesSnapshot | null;
  blocked: BlockedCall | null;
  busy: boolean;
  error: NormalizedError | null;
  /** A method call whose other failures reach the caller. */
  request(method: string, params?: ServicesParams): Promise<void>;
  /** `request` as the connection's one-at-a-time action; its failure lands in `error`. */
  call(method: string, params?: ServicesParams): Promise<boolean>;
  confirmBlocked(password: string): Promise<void>;
  cancelBlocked(): void;
  clearError(): void;
}

/** One per page or section that uses the edition services; follows their event while it exists. */
export function useServicesConnection(client: CommandClient): ServicesConnection {
  const [data, setData] = useState<ApexServicesSnapshot | null>(null);
  const [blocked, setBlocked] = useState<BlockedCall | null>(null);
  const action = useAsyncAction();
  const live = useRef(true);

  const receive = useCallback((payload: unknown) => {
    const snapshot = asServicesSnapshot(payload);
    if (live.current && snapshot !== null) setData((previous) => mergeServicesSnapshot(previous, snapshot));
  }, []);

  const requester = useMemo(
    () =>
      createServicesRequester({
        invoke: (method, params) => client.invokeExtension(method, params),
        received: receive,
        blocked: (call) => live.current && setBlocked(call),
      }),
    [client, receive],
  );

  useEffect(() => {
    live.current = true;
    const stop = keepListening(() => client.onEvent<unknown>(SERVICES_EVENT, receive));
    return () => {
      live.current = false;
      stop();
    };
  }, [client, receive]);

  const { run } = action;
  const call = useCallback(
    (method: string, params?: ServicesParams) => run(() => requester.request(method, params)),
    [run, requester],
  );

  return {
    data,
    blocked,
    busy: action.busy,
    error: action.error,
    request: requester.request,
    call,
    confirmBlocked: requester.confirmBlocked,
    cancelBlocked: requester.cancelBlocked,
    clearError: action.clearError,
  };
}
