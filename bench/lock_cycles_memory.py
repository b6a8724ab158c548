#!/usr/bin/env python3
"""Memory over repeated locks: hushcurtain_apex on a private Xvfb (no window
manager, main window shown, the default cover), locked through the agent
bridge and unlocked with the recovery code again and again. After each
unlock, once the app has settled, the proportional memory (PSS) of the app
and everything under it (web, network and sandbox processes) is read.
Reports the reading per cycle and the ratio of the last to the second (the
first lock also pays for the first shield page ever loaded).

    lock_cycles_memory.py --app path/to/hushcurtain_apex [--cycles N]
                          [--locked SECONDS] [--settle SECONDS] [--screen WxH]"""

from __future__ import annotations

import argparse
import os
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from app_process import (MAIN_TITLE, SHIELD_TITLE, App, descendants, memory_kib,  # noqa: E402
                         process_name)
from waits import HarnessError, wait_for  # noqa: E402
from x_session import XClient, XServer  # noqa: E402

WAIT = 30


def pss_mib(pid: int) -> tuple[float, float]:
    """(total, web processes) PSS of `pid` and everything under it."""
    total = web = 0
    for p in [pid] + descendants(pid):
        pss = memory_kib(p)[1]
        total += pss
        if process_name(p).startswith("WebKitWebProces"):
            web += pss
    return total / 1024, web / 1024


def run(binary: str, cycles: int, locked: float, settle: float, width: int, height: int,
        extra_env: dict[str, str]) -> int:
    work = tempfile.mkdtemp(prefix="lock-cycles-")
    server = XServer(width, height, work)
    x = app = None
    try:
        x = XClient(server.display)
        app = App(binary, server.display, work, extra_env)
        # As a user runs it: without the remote inspector.
        for name in ("DESKAPP_DEVTOOLS", "WEBKIT_INSPECTOR_HTTP_SERVER"):
            app.env.pop(name, None)
        app.start()
        app.wait_for_bridge(WAIT)
        wait_for("the main window", lambda: x.viewable(MAIN_TITLE), WAIT)
        time.sleep(settle)
        code = app.config()["emergencyRecoveryCode"]
        start = pss_mib(app.process.pid)[0]
        readings = []
        for i in range(cycles):
            answer = app.bridge("POST", "/lock", {})
            if answer.status != 200:
                raise HarnessError(f"POST /lock answered {answer}")
            wait_for("the shield", lambda: x.viewable(SHIELD_TITLE), WAIT)
            time.sleep(locked)
            answer = app.bridge("POST", "/emergency-unlock", {"recoveryCode": code})
            if answer.status != 200:
                raise HarnessError(f"POST /emergency-unlock answered {answer}")
            wait_for("the shields to go", lambda: not x.viewable(SHIELD_TITLE), WAIT)
            time.sleep(settle)
            total, web = pss_mib(app.process.pid)
            readings.append(total)
            print(f"cycle {i + 1:>3}: total PSS {total:7.1f} MiB (web processes {web:7.1f})",
                  flush=True)
        print(f"\nhushcurtain_apex, Xvfb {width}x{height}, {cycles} lock cycles of {locked:g} s, "
              f"{settle:g} s settle after each unlock")
        print(f"before the first lock: {start:7.1f} MiB")
        print(f"after cycle 1:         {readings[0]:7.1f} MiB")
        if cycles > 1:
            print(f"after cycle 2:         {readings[1]:7.1f} MiB")
            print(f"after cycle {cycles}:        {readings[-1]:7.1f} MiB")
            print(f"highest after cycle 2: {max(readings[1:]):7.1f} MiB")
            print(f"last / second = {readings[-1] / readings[1]:.3f} (target at most 1.10)")
        return 0
    finally:
        if app is not None:
            app.kill()
        if x is not None:
            x.close()
        server.stop()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--cycles", type=int, default=30)
    parser.add_argument("--locked", type=float, default=4)
    parser.add_argument("--settle", type=float, default=3)
    parser.add_argument("--screen", default="2560x1440")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for the app (to try a setting)")
    args = parser.parse_args()
    extra_env = dict(item.split("=", 1) for item in args.env)
    width, height = (int(v) for v in args.screen.split("x"))
    try:
        return run(os.path.abspath(args.app), max(args.cycles, 2), args.locked, args.settle,
                   width, height, extra_env)
    except HarnessError as error:
        print(f"lock_cycles_memory: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
