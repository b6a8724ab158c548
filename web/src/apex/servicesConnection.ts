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
  const setBlocked = (call: BlockedCall | null) => {
    blocked = call;
    hooks.blocked(call);
  };

  return {
    async request(method, params = {}) {
      try {
        hooks.received((await hooks.invoke(method, params)) as ApexServicesSnapshot);
      } catch (error) {
        if (error !== PASSWORD_REQUIRED) throw error;
        setBlocked({ method, params });
      }
    },
    async confirmBlocked(password) {
      const call = blocked;
      if (call === null) return;
      hooks.received((await hooks.invoke(call.method, { ...call.params, password })) as ApexServicesSnapshot);
      setBlocked(null);
    },
    cancelBlocked() {
      setBlocked(null);
    },
  };
}
