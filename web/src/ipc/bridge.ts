// The one place that knows the shape of the object the desktop framework
// injects into every web view. Everything else goes through `commands.ts`.

export type Unlisten = () => void;

/** What a listener receives for each event. */
export interface DeskappEvent {
  event: string;
  payload: unknown;
}

export interface DeskappBridge {
  /** Runs a backend command; rejects with the command's error value (JSON). */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Subscribes to an event sent to all views or to this one; resolves to the unsubscriber. */
  listen(event: string, handler: (message: DeskappEvent) => void): Promise<Unlisten>;
  emit(event: string, payload?: unknown): Promise<void> | void;
  emitTo(label: string, event: string, payload?: unknown): Promise<void> | void;
  readonly label: string;
}

declare global {
  interface Window {
    __DESKAPP__?: DeskappBridge;
  }
}

/** The injected bridge, or null when the page runs in an ordinary browser. */
export function desktopBridge(): DeskappBridge | null {
  if (typeof window === "undefined") return null;
  const bridge = window.__DESKAPP__;
  return bridge && typeof bridge.invoke === "function" ? bridge : null;
}

/** Calls a command with an optional argument object. */
export function invokeCommand<T>(bridge: DeskappBridge, command: string, args?: Record<string, unknown>): Promise<T> {
  return (args === undefined ? bridge.invoke(command) : bridge.invoke(command, args)) as Promise<T>;
}

/** Subscribes to an event; the handler receives the event's payload. */
export function listenEvent<T>(bridge: DeskappBridge, event: string, handler: (payload: T) => void): Promise<Unlisten> {
  return bridge.listen(event, (message) => handler(message.payload as T));
}
