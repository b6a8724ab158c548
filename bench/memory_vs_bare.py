#!/usr/bin/env python3
"""Memory of the application against a bare GTK 3 + WebKitGTK program that
opens the same windows (bare_webkit.c): each on a private Xvfb, idle (main
window and hidden tray panel) and locked (plus one full-screen shield), the
resident (RSS) and proportional (PSS) memory of the process and everything
under it (web, network and sandbox processes), and the ratios.

    memory_vs_bare.py --app path/to/hushcurtain_apex --bare path/to/bare_webkit
                      --dist path/to/web/dist [--settle SECONDS] [--rounds N]"""

from __future__ import annotations

import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from app_process import SHIELD_TITLE, App, descendants, memory_kib, process_name  # noqa: E402
from waits import wait_for  # noqa: E402
from x_session import XClient, XServer  # noqa: E402

WAIT = 30


def totals(pid: int) -> dict:
    pids = [pid] + descendants(pid)
    rss = pss = 0
    for p in pids:
        r, s = memory_kib(p)
        rss += r
        pss += s
    web = sum(1 for p in pids if process_name(p).startswith("WebKitWebProces"))
    return {"rss": rss / 1024, "pss": pss / 1024, "web": web, "processes": len(pids)}


def measure_app(binary: str, settle: float, work: str) -> dict:
    server = XServer(1920, 1080, work)
    app = App(binary, server.display, work)
    # As a user runs it: without the remote inspector the tests drive it through.
    for name in ("DESKAPP_DEVTOOLS", "WEBKIT_INSPECTOR_HTTP_SERVER"):
        app.env.pop(name, None)
    x = XClient(server.display)
    try:
        app.start()
        app.wait_for_bridge(WAIT)
        time.sleep(settle)
        idle = totals(app.process.pid)
        assert app.bridge("POST", "/lock", {}).status == 200
        wait_for("the shield", lambda: x.viewable(SHIELD_TITLE), WAIT)
        time.sleep(settle)
        return {"idle": idle, "locked": totals(app.process.pid)}
    finally:
        x.close()
        app.kill()
        server.stop()


def measure_bare(binary: str, dist: str, settle: float, work: str) -> dict:
    server = XServer(1920, 1080, work)
    x = XClient(server.display)
    env = {k: v for k, v in os.environ.items() if not k.lower().endswith("_proxy")}
    env.update({"DISPLAY": server.display, "GDK_BACKEND": "x11", "HOME": tempfile.mkdtemp(dir=work),
                "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"})
    process = subprocess.Popen([binary, dist], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        wait_for("the bare main window", lambda: x.viewable("Bare main"), WAIT)
        time.sleep(settle)
        idle = totals(process.pid)
        process.send_signal(signal.SIGUSR1)
        wait_for("the bare shield", lambda: x.viewable(SHIELD_TITLE), WAIT)
        time.sleep(settle)
        return {"idle": idle, "locked": totals(process.pid)}
    finally:
        x.close()
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(10)
        server.stop()


def median_run(runs: list[dict]) -> dict:
    """Each state's median reading: PSS counts shared pages by how many
    processes map them, so whatever else runs on the machine moves it."""
    out = {}
    for state in ("idle", "locked"):
        out[state] = {key: statistics.median(r[state][key] for r in runs)
                      for key in ("rss", "pss", "web", "processes")}
    return out


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--dist", required=True)
    parser.add_argument("--settle", type=float, default=5)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="memory-vs-bare-")
    apps, bares = [], []
    for round_number in range(max(args.rounds, 1)):
        # Taking turns at going first, so neither always meets a warmer machine.
        measures = [lambda: apps.append(measure_app(os.path.abspath(args.app), args.settle, work)),
                    lambda: bares.append(measure_bare(os.path.abspath(args.bare),
                                                      os.path.abspath(args.dist), args.settle,
                                                      work))]
        for measure in measures if round_number % 2 == 0 else reversed(measures):
            measure()
    app, bare = median_run(apps), median_run(bares)
    print(f"medians of {len(apps)} rounds")
    print(f"{'':<8} {'':<6} {'RSS MiB':>9} {'PSS MiB':>9} {'web proc':>9} {'processes':>10}")
    for state in ("idle", "locked"):
        for name, run in (("app", app), ("bare", bare)):
            m = run[state]
            print(f"{state:<8} {name:<6} {m['rss']:>9.1f} {m['pss']:>9.1f} {m['web']:>9.0f} "
                  f"{m['processes']:>10.0f}")
        print(f"{state:<8} {'ratio':<6} {app[state]['rss'] / bare[state]['rss']:>9.2f} "
              f"{app[state]['pss'] / bare[state]['pss']:>9.2f}")
    target = app["locked"]["pss"] / bare["locked"]["pss"]
    print(f"locked PSS: app / bare = {target:.2f} (target at most 1.10)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
