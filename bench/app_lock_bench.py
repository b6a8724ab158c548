#!/usr/bin/env python3
"""Lock benchmark of the running application: hushcurtain_apex on a private
Xvfb (no window manager) with its main window shown, locked through the
agent bridge again and again. Reports

- the time from sending POST /lock to the last shield window's MapNotify
  (one shield per monitor), taken from X events, and to the bridge's reply;
- the resident (RSS) and proportional (PSS) memory of the application
  process and of each process under it (WebKit's web and network processes
  and their bubblewrap sandboxes), with the main window alone and while
  locked.

    app_lock_bench.py --app path/to/hushcurtain_apex [--cycles N]
                      [--screen WIDTHxHEIGHT]"""

from __future__ import annotations

import argparse
import os
import statistics
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from app_process import (MAIN_TITLE, SHIELD_TITLE, App, descendants, memory_kib,  # noqa: E402
                         process_name)
from waits import HarnessError, wait_for  # noqa: E402
from x_session import XClient, XServer  # noqa: E402

WAIT = 15


def memory_table(app: App) -> list[tuple[str, int, int, int]]:
    rows = [(process_name(app.process.pid), app.process.pid, *memory_kib(app.process.pid))]
    for pid in descendants(app.process.pid):
        rows.append((process_name(pid), pid, *memory_kib(pid)))
    return rows


def print_memory(title: str, rows) -> None:
    print(f"\n{title}")
    print(f"  {'process':<18} {'pid':>8} {'RSS MiB':>9} {'PSS MiB':>9}")
    for name, pid, rss, pss in rows:
        print(f"  {name:<18} {pid:>8} {rss / 1024:>9.1f} {pss / 1024:>9.1f}")
    web = [r for r in rows[1:] if r[0].startswith("WebKitWebProces")]
    others = [r for r in rows[1:] if not r[0].startswith("WebKitWebProces")]

    def line(label: str, group) -> None:
        rss = sum(r[2] for r in group) / 1024
        pss = sum(r[3] for r in group) / 1024
        print(f"  {label:<32} RSS {rss:7.1f} MiB  PSS {pss:7.1f} MiB")

    line("application process", rows[:1])
    line(f"web processes ({len(web)})", web)
    line(f"other helpers ({len(others)})", others)
    line("all together", rows)
    print("  (RSS counts shared pages in every process that maps them; PSS shares them out)")


def one_lock(app: App, events: XClient, monitors: int) -> tuple[float, float]:
    """(ms to the last shield mapped, ms to the bridge's reply)."""
    while events.next_map_event(0):  # what came before this request
        pass
    reply: dict = {}

    def request():
        reply["answer"] = app.bridge("POST", "/lock", {})
        reply["at"] = time.monotonic()

    started = time.monotonic()
    sender = threading.Thread(target=request)
    sender.start()
    mapped: set[int] = set()
    last = None
    deadline = started + WAIT
    while len(mapped) < monitors:
        event = events.next_map_event(max(deadline - time.monotonic(), 0))
        if event is None:
            raise HarnessError(f"only {len(mapped)} of {monitors} shields mapped in {WAIT} s")
        kind, window, at = event
        if kind == "map" and events.title(window) == SHIELD_TITLE:
            mapped.add(window)
            last = at
    sender.join(WAIT)
    answer = reply.get("answer")
    if answer is None or answer.status != 200:
        raise HarnessError(f"POST /lock answered {answer}")
    return (last - started) * 1000, (reply["at"] - started) * 1000


def unlock(app: App, x: XClient, code: str) -> None:
    answer = app.bridge("POST", "/emergency-unlock", {"recoveryCode": code})
    if answer.status != 200:
        raise HarnessError(f"POST /emergency-unlock answered {answer}")
    wait_for("the shields to go", lambda: not x.viewable(SHIELD_TITLE), WAIT)


def summary(label: str, values: list[float]) -> str:
    return (f"{label}: median {statistics.median(values):7.1f} ms, min {min(values):7.1f}, "
            f"max {max(values):7.1f}")


def run(binary: str, cycles: int, width: int, height: int) -> int:
    work = tempfile.mkdtemp(prefix="hushcurtain-bench-")
    server = XServer(width, height, work)
    x = events = app = None
    try:
        x = XClient(server.display)
        events = XClient(server.display)
        events.watch_maps()
        monitors = len(x.monitors())
        app = App(binary, server.display, work)
        app.start()
        app.wait_for_bridge(30)
        wait_for("the main window", lambda: x.viewable(MAIN_TITLE), 30)
        time.sleep(2)  # the main page loads and settles
        code = app.config()["emergencyRecoveryCode"]
        idle = memory_table(app)

        to_mapped, to_reply = [], []
        locked = None
        for i in range(cycles):
            mapped_ms, reply_ms = one_lock(app, events, monitors)
            to_mapped.append(mapped_ms)
            to_reply.append(reply_ms)
            if i == cycles - 1:
                time.sleep(1)  # the shield pages load
                locked = memory_table(app)
            unlock(app, x, code)
            time.sleep(0.3)

        print(f"hushcurtain_apex lock benchmark: Xvfb {width}x{height}, {monitors} monitor(s), "
              f"main window shown, {cycles} lock cycles")
        print("lock request -> all shields mapped, per cycle (ms): "
              + " ".join(f"{v:.1f}" for v in to_mapped))
        print(f"  first lock: {to_mapped[0]:.1f} ms")
        if cycles > 1:
            print("  " + summary("later locks", to_mapped[1:]))
        print("lock request -> bridge reply, per cycle (ms): "
              + " ".join(f"{v:.1f}" for v in to_reply))
        if cycles > 1:
            print("  " + summary("later locks", to_reply[1:]))
        print_memory("memory with the main window alone", idle)
        print_memory(f"memory while locked (main window and {monitors} shield(s))", locked)
        status = app.terminate(WAIT)
        print(f"\nquit with SIGTERM: exit status {status}")
        return 0
    finally:
        if app is not None:
            app.kill()
        for client in (x, events):
            if client is not None:
                client.close()
        server.stop()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--cycles", type=int, default=10)
    parser.add_argument("--screen", default="1920x1080")
    args = parser.parse_args()
    width, height = (int(v) for v in args.screen.split("x"))
    try:
        return run(os.path.abspath(args.app), max(args.cycles, 1), width, height)
    except HarnessError as error:
        print(f"app_lock_bench: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
