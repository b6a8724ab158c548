import { describe, expect, it, vi } from "vitest";
import type { FullAppSnapshot } from "../models/records";
import { subscribeSnapshots } from "./useSnapshotStore";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const snap = (name: string) => ({ agentStatus: { agentName: name } }) as unknown as FullAppSnapshot;
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function fakeClient() {
  const reply = deferred<FullAppSnapshot>();
  const listening = deferred<() => void>();
  const unlisten = vi.fn();
  let handler: ((s: FullAppSnapshot) => void) | null = null;
  return {
    reply,
    unlisten,
    listening,
    emit: (s: FullAppSnapshot) => handler?.(s),
    client: {
      getSnapshot: () => reply.promise,
      onSnapshot: (cb: (s: FullAppSnapshot) => void) => {
        handler = cb;
        return listening.promise;
      },
    },
  };
}

describe("subscribeSnapshots", () => {
  it("applies the reply and then every event, the last one winning", async () => {
    const fake = fakeClient();
    const applied: string[] = [];
    subscribeSnapshots(fake.client, (s) => applied.push(s.agentStatus.agentName));
    fake.listening.resolve(fake.unlisten);
    fake.emit(snap("event-1"));
    fake.reply.resolve(snap("reply"));
    await flush();
    fake.emit(snap("event-2"));
    expect(applied).toEqual(["event-1", "reply", "event-2"]);
  });

  it("drops a reply and events that arrive after it stopped, and unsubscribes", async () => {
    const fake = fakeClient();
    const apply = vi.fn();
    const stop = subscribeSnapshots(fake.client, apply);
    fake.listening.resolve(fake.unlisten);
    await flush();
    stop();
    expect(fake.unlisten).toHaveBeenCalledTimes(1);
    fake.reply.resolve(snap("late"));
    fake.emit(snap("late-event"));
    await flush();
    expect(apply).not.toHaveBeenCalled();
  });

  it("removes a listener whose registration completes only after it stopped", async () => {
    const fake = fakeClient();
    const stop = subscribeSnapshots(fake.client, vi.fn());
    stop();
    expect(fake.unlisten).not.toHaveBeenCalled();
    fake.listening.resolve(fake.unlisten);
    await flush();
    expect(fake.unlisten).toHaveBeenCalledTimes(1);
  });

  it("stays without a snapshot when the first request fails", async () => {
    const fake = fakeClient();
    const apply = vi.fn();
    subscribeSnapshots(fake.client, apply);
    fake.reply.reject({ key: "backend:lock.interrupted" });
    await flush();
    expect(apply).not.toHaveBeenCalled();
    fake.emit(snap("first-event"));
    expect(apply).toHaveBeenCalledTimes(1);
  });
});
