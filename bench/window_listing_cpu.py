#!/usr/bin/env python3
"""What other programs' windows cost while nothing needs the window list:
hushcurtain_apex on a private Xvfb (no window manager), no window-lock rule
and no quick lock. In one run it measures the CPU time of the application
process and of the X server, each phase over the same span:

  A. no other windows, the main window shown;
  B. no other windows, the main window closed (to the tray);
  C. WINDOWS other windows (one client, each with a pid, a class and a
     title, as programs' windows have), the main window closed;
  D. the same while the services snapshot is asked for every 250 ms (what
     the Windows page's refresh does): a reader still gets its list;
  E. the same windows with the main window shown again;
  F. the main window closed again and an enabled rule for an application
     that has no window: the tracker lists the windows on every pass;

and prints each as a percentage of one core, with C against B and E
against A as ratios (the main window's own drawing costs the X server more
with more windows to clip it against, listing or not; B and C isolate the
listing).

    bench/window_listing_cpu.py --app build/app-bench/src/hushcurtain_apex
                                [--windows N] [--seconds S]

(build/app-bench as bench/app_lock_bench.sh builds it: RelWithDebInfo, GTK.)"""

from __future__ import annotations

import argparse
import os
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from app_process import MAIN_TITLE  # noqa: E402
from app_session import AppSession  # noqa: E402
from waits import wait_for  # noqa: E402
from x_session import Rect  # noqa: E402

WAIT = 30
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid: int) -> float:
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def measure(pids: dict[str, int], seconds: float, during=None) -> dict[str, float]:
    """Percent of one core per process over `seconds` of wall time;
    `during` runs repeatedly in between (a reader), if given."""
    before = {name: cpu_seconds(pid) for name, pid in pids.items()}
    started = time.monotonic()
    while time.monotonic() - started < seconds:
        if during is not None:
            during()
        time.sleep(0.25)
    took = time.monotonic() - started
    return {name: 100 * (cpu_seconds(pid) - before[name]) / took for name, pid in pids.items()}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", required=True)
    parser.add_argument("--windows", type=int, default=100)
    parser.add_argument("--seconds", type=float, default=20)
    args = parser.parse_args()

    session = AppSession(args.app, tempfile.mkdtemp(prefix="hushcurtain-listing-bench-"),
                         1920, 1080)
    x, app = session.x, session.app
    try:
        time.sleep(5)  # start-up work settles
        pids = {"app": app.process.pid, "X server": session.server.process.pid}

        def snapshot_windows() -> int:
            return len(session.rpc("apex.get_services_snapshot").get("ok", {}).get(
                "openWindows", []))

        main = x.viewable(MAIN_TITLE)[0]
        shown_none = measure(pids, args.seconds)
        x.request_close(main.xid)
        wait_for("the main window to close", lambda: not x.viewable(MAIN_TITLE), WAIT)
        time.sleep(2)
        closed_none = measure(pids, args.seconds)
        for i in range(args.windows):
            x.open_window(Rect(20 + (i % 20) * 60, 20 + (i // 20) * 120, 400, 300), {
                "WM_NAME": ("STRING", f"Window {i}".encode()),
                "WM_CLASS": ("STRING", b"bench\0Bench\0")}, pid=os.getpid())
        time.sleep(2)
        closed_many = measure(pids, args.seconds)
        listed = wait_for("the windows in the services' list",
                          lambda: (lambda n: n if n >= args.windows else None)(snapshot_windows()),
                          WAIT, 0.5)
        reading = measure(pids, args.seconds, snapshot_windows)
        app.launch_again(WAIT)  # a second launch shows the first one's main window
        wait_for("the main window again", lambda: x.viewable(MAIN_TITLE), WAIT)
        time.sleep(2)
        shown_many = measure(pids, args.seconds)
        x.request_close(x.viewable(MAIN_TITLE)[0].xid)
        wait_for("the main window to close", lambda: not x.viewable(MAIN_TITLE), WAIT)
        time.sleep(2)
        session.rpc("apex.toggle_auto_lock_app",
                    {"bundleId": "com.example.absent", "appName": "Absent", "enabled": True})
        tracking = measure(pids, args.seconds)

        n = args.windows
        rows = [("A. none, main window shown", shown_none, None),
                ("B. none, main window closed", closed_none, None),
                (f"C. {n} windows, main window closed", closed_many, closed_none),
                (f"D. {n} windows, snapshot every 250 ms", reading, closed_none),
                (f"E. {n} windows, main window shown", shown_many, shown_none),
                (f"F. {n} windows, a rule: listed every pass", tracking, closed_none)]
        print(f"\nCPU over {args.seconds:.0f} s each, % of one core "
              f"(the services listed {listed} windows)")
        print(f"  {'phase':<42} {'app':>7} {'X server':>9} {'app ratio':>10} {'X ratio':>8}")
        for name, cpu, base in rows:
            def ratio(key: str) -> str:
                if base is None:
                    return ""
                # Below a tenth of a percent the ratio says nothing.
                return f"{max(cpu[key], 0.1) / max(base[key], 0.1):.2f}x"
            print(f"  {name:<42} {cpu['app']:>6.1f}% {cpu['X server']:>8.1f}% "
                  f"{ratio('app'):>10} {ratio('X server'):>8}")
        return 0
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
