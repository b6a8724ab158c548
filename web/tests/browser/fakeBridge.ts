// A stand-in for the desktop framework's bridge (window.__DESKAPP__, whose
// listeners receive {event, payload}), installed before the page
// loads. It answers commands from a fixture, records every call, can hold a
// reply until the test releases it, can reject, and can emit events. An entry
// named "invoke_extension:<method>" answers that edition method alone.
import type { Page } from "playwright-core";

export interface FixtureEntry {
  reply?: unknown;
  reject?: unknown;
  /** Keep the call pending until `release(command)`. */
  hold?: boolean;
  /** Answer with `reply` (a snapshot) holding the call's own `settings`, as "save_settings" does. */
  echoSettings?: boolean;
  /** Answer with `reply` (a snapshot) whose `globalShortcut` is the call's `shortcut`, as "set_lock_shortcut" does. */
  echoShortcut?: boolean;
}

export type Fixture = Record<string, FixtureEntry>;

export interface RecordedCall {
  command: string;
  args: unknown;
}

interface FakeBridgeWindow {
  __fake: {
    calls: RecordedCall[];
    release(command: string): void;
    setEntry(command: string, entry: FixtureEntry): void;
    emit(event: string, payload: unknown): void;
    listenerCount(event: string): number;
  };
}

function installFakeBridge(fixture: Fixture): void {
  const calls: RecordedCall[] = [];
  const held: Record<string, Array<() => void>> = {};
  const listeners: Record<string, Set<(message: { event: string; payload: unknown }) => void>> = {};
  const copy = <T>(value: T): T => (value === undefined ? value : JSON.parse(JSON.stringify(value)));

  const entryOf = (command: string, args: unknown): FixtureEntry => {
    const method = (args as { method?: unknown } | undefined)?.method;
    return (typeof method === "string" ? fixture[`${command}:${method}`] : undefined) ?? fixture[command] ?? {};
  };

  const answer = (command: string, args: unknown) => {
    const entry = entryOf(command, args);
    if (entry.reject !== undefined) return Promise.reject(copy(entry.reject));
    if (entry.echoSettings) {
      return Promise.resolve({ ...copy(entry.reply as object), settings: copy((args as { settings: unknown }).settings) });
    }
    if (entry.echoShortcut) {
      const reply = copy(entry.reply) as { settings: Record<string, unknown> };
      reply.settings.globalShortcut = (args as { shortcut: string }).shortcut;
      return Promise.resolve(reply);
    }
    return Promise.resolve(copy(entry.reply ?? null));
  };

  (window as unknown as { __DESKAPP__: unknown }).__DESKAPP__ = {
    label: "test",
    invoke(command: string, args?: unknown) {
      calls.push({ command, args: copy(args) });
      if (entryOf(command, args).hold) {
        return new Promise((resolve, reject) => {
          (held[command] ??= []).push(() => answer(command, args).then(resolve, reject));
        });
      }
      return answer(command, args);
    },
    async listen(event: string, handler: (message: { event: string; payload: unknown }) => void) {
      (listeners[event] ??= new Set()).add(handler);
      return () => listeners[event]?.delete(handler);
    },
    emit() {},
    emitTo() {},
  };

  (window as unknown as FakeBridgeWindow).__fake = {
    calls,
    release(command) {
      for (const run of held[command]?.splice(0) ?? []) run();
    },
    setEntry(command, entry) {
      fixture[command] = entry;
    },
    emit(event, payload) {
      for (const handler of listeners[event] ?? []) handler({ event, payload: copy(payload) });
    },
    listenerCount: (event) => listeners[event]?.size ?? 0,
  };
}

export async function addFakeBridge(page: Page, fixture: Fixture): Promise<void> {
  await page.addInitScript(installFakeBridge, fixture);
}

export function recordedCalls(page: Page): Promise<RecordedCall[]> {
  return page.evaluate(() => (window as unknown as FakeBridgeWindow).__fake.calls);
}

export function release(page: Page, command: string): Promise<void> {
  return page.evaluate((c) => (window as unknown as FakeBridgeWindow).__fake.release(c), command);
}

/** From now on `command` (or "command:method") is answered by `entry`. */
export function setFixtureEntry(page: Page, command: string, entry: FixtureEntry): Promise<void> {
  return page.evaluate(([c, e]) => (window as unknown as FakeBridgeWindow).__fake.setEntry(c as string, e as FixtureEntry), [
    command,
    entry,
  ] as const);
}

export function emit(page: Page, event: string, payload: unknown): Promise<void> {
  return page.evaluate(
    ([e, p]) => (window as unknown as FakeBridgeWindow).__fake.emit(e as string, p),
    [event, payload] as const,
  );
}

export function listenerCount(page: Page, event: string): Promise<number> {
  return page.evaluate((e) => (window as unknown as FakeBridgeWindow).__fake.listenerCount(e), event);
}
