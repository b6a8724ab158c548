// The edition services connection without React: calls of "apex.*"
// methods through "invoke_extension", the merge of the snapshots they
// return, and the one call the backend refused for want of a password.
import type { ApexServicesSnapshot } from "./servicesRecords";

/** The exact refusal of a call that needs the password of a locked window. */
export const PASSWORD_REQUIRED = "password_required";

export type ServicesParams = Record<string, unknown>;

export interface BlockedCall {
  method: string;
  params: ServicesParams;
}

/**
 * A new snapshot replaces the old one whole, except that empty lists of
 * running applications and open windows keep the previous lists: events
 * never carry them, only method replies do.
 */
export function mergeServicesSnapshot(
  previous: ApexServicesSnapshot | null,
  next: ApexServicesSnapshot,
): ApexServicesSnapshot {
  return {
    ...next,
    runningApps: next.runningApps.length > 0 ? next.runningApps : (previous?.runningApps ?? []),
    openWindows: next.openWindows.length > 0 ? next.openWindows : (previous?.openWindows ?? []),
  };
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** A reply or event payload as a services snapshot, or null when it is not one. */
export function asServicesSnapshot(value: unknown): ApexServicesSnapshot | null {
  if (!isObject(value) || !isObject(value.bluetoothConfig) || !isObject(value.bluetoothRuntime)) return null;
  const list = (key: string) => (Array.isArray(value[key]) ? value[key] : []);
  return {
    ...(value as unknown as ApexServicesSnapshot),
    quickLocks: list("quickLocks"),
    autoAppRules: list("autoAppRules"),
    runningApps: list("runningApps"),
    openWindows: list("openWindows"),
  } as ApexServicesSnapshot;
}

export interface ServicesRequesterHooks {
  invoke(method: string, params: ServicesParams): Promise<unknown>;
  received(snapshot: ApexServicesSnapshot): void;
  blocked(call: BlockedCall | null): void;
}

export interface ServicesRequester {
  /** Calls a method and takes its reply as a snapshot; a password refusal becomes the blocked call. */
  request(method: string, params?: ServicesParams): Promise<void>;
  /** Repeats the blocked call with the password; a failure is passed on and the call stays blocked. */
  confirmBlocked(password: string): Promise<void>;
  cancelBlocked(): void;
}

export function createServicesRequester(hooks: ServicesRequesterHooks): ServicesRequester {
  let blocked: BlockedCall | null = null;
  // A reply that is no snapshot leaves the last one in place.
  const receive = (reply: unknown) => {
    const snapshot = asServicesSnapshot(reply);
    if (snapshot !== null) hooks.received(snapshot);
  };
  const setBlocked = (call: BlockedCall | null) => {
    blocked = call;
    hooks.blocked(call);
  };

  return {
    async request(method, params = {}) {
      try {
        receive(await hooks.invoke(method, params));
      } catch (error) {
        if (error !== PASSWORD_REQUIRED) throw error;
        setBlocked({ method, params });
      }
    },
    async confirmBlocked(password) {
      const call = blocked;
      if (call === null) return;
      receive(await hooks.invoke(call.method, { ...call.params, password }));
      setBlocked(null);
    },
    cancelBlocked() {
      setBlocked(null);
    },
  };
}
