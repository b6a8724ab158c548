#!/usr/bin/env python3
"""CPU of hushcurtain_apex when nothing it draws can be seen, on a private
Xvfb (no window manager), in one run:

- the default (animated) cover, unlocked, first with the main window shown
  (for reference: its live cover draws) and then closed (hidden, as its
  close button does) with the tray panel hidden: the idle cost of the app;
- the Black cover, locked, with the main window left open under the
  shields (its live cover and clocks would go on behind them);
- optionally (--covers) each given cover, locked with the main window
  closed: what drawing that cover costs;
- for comparison, the bare GTK 3 + WebKitGTK program (bare_webkit.c) with
  the same pages built and its main window never shown.

The figure is the CPU time (user + system) of the process and everything
under it (web, network and sandbox processes) over a measured interval, as
a percentage of one core.

    idle_cpu.py --app path/to/hushcurtain_apex [--bare path/to/bare_webkit
                --dist path/to/web/dist] [--seconds S] [--settle S] [--screen WxH]
                [--covers MODE,MODE...]"""

from __future__ import annotations

import argparse
import base64
import json
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from app_process import CONFIG_FILE, MAIN_TITLE, SHIELD_TITLE, App, descendants  # noqa: E402
from waits import HarnessError, wait_for  # noqa: E402
from x_session import XClient, XServer  # noqa: E402

WAIT = 30
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid: int) -> float:
    """User and system time of `pid` and of everything under it."""
    total = 0
    for p in [pid] + descendants(pid):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except (OSError, IndexError, ValueError):
            pass
    return total / TICKS


def core_percent(pid: int, seconds: float) -> float:
    before, started = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / (time.monotonic() - started) * 100


def tiny_png() -> str:
    """A 2 x 2 grey PNG as a data URL, for the Photo cover."""
    def chunk(kind: bytes, data: bytes) -> bytes:
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\0" + b"\x80\x80\x80" * 2 for _ in range(2))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    return "data:image/png;base64," + base64.b64encode(png).decode()


def with_cover(app: App, mode: str) -> None:
    """The settings file with the cover `mode`, written while the app is not running."""
    path = os.path.join(app.data_dir, CONFIG_FILE)
    with open(path) as f:
        record = json.load(f)
    record["settings"]["defaultMode"] = mode
    if mode == "custom_image":
        record["settings"]["defaultCustomImageDataUrl"] = tiny_png()
    with open(path, "w") as f:
        json.dump(record, f, indent=2)


def measure_covers(binary: str, modes: list[str], seconds: float, settle: float, width: int,
                   height: int, work: str) -> dict:
    """Locked on each cover with the main window closed: what the shield itself costs."""
    server = XServer(width, height, work)
    x = XClient(server.display)
    app = App(binary, server.display, work)
    for name in ("DESKAPP_DEVTOOLS", "WEBKIT_INSPECTOR_HTTP_SERVER"):
        app.env.pop(name, None)
    out = {}
    try:
        app.start()
        app.wait_for_bridge(WAIT)
        for mode in modes:
            app.terminate(WAIT)
            with_cover(app, mode)
            app.start()
            app.wait_for_bridge(WAIT)
            main = wait_for("the main window", lambda: x.viewable(MAIN_TITLE), WAIT)
            x.request_close(main[0].xid)
            wait_for("the main window to hide", lambda: not x.viewable(MAIN_TITLE), WAIT)
            if app.bridge("POST", "/lock", {}).status != 200:
                raise HarnessError("POST /lock failed")
            wait_for("the shield", lambda: x.viewable(SHIELD_TITLE), WAIT)
            time.sleep(settle)
            out[f"locked on {mode}, main window closed"] = core_percent(app.process.pid, seconds)
        return out
    finally:
        x.close()
        app.kill()
        server.stop()


def measure_app(binary: str, seconds: float, settle: float, width: int, height: int,
                work: str) -> dict:
    server = XServer(width, height, work)
    x = XClient(server.display)
    app = App(binary, server.display, work)
    for name in ("DESKAPP_DEVTOOLS", "WEBKIT_INSPECTOR_HTTP_SERVER"):
        app.env.pop(name, None)
    try:
        app.start()
        app.wait_for_bridge(WAIT)
        main = wait_for("the main window", lambda: x.viewable(MAIN_TITLE), WAIT)
        time.sleep(settle)
        out = {"default cover, main window open": core_percent(app.process.pid, seconds)}
        x.request_close(main[0].xid)
        wait_for("the main window to hide", lambda: not x.viewable(MAIN_TITLE), WAIT)
        time.sleep(settle)
        out["default cover, main window closed"] = core_percent(app.process.pid, seconds)

        # The Black cover, set in the settings file while the app is not running.
        app.terminate(WAIT)
        with_cover(app, "pure_blackout")
        app.start()
        app.wait_for_bridge(WAIT)
        wait_for("the main window", lambda: x.viewable(MAIN_TITLE), WAIT)
        time.sleep(settle)
        if app.bridge("POST", "/lock", {}).status != 200:
            raise HarnessError("POST /lock failed")
        wait_for("the shield", lambda: x.viewable(SHIELD_TITLE), WAIT)
        wait_for("the main window under the shield", lambda: x.viewable(MAIN_TITLE), WAIT)
        time.sleep(settle)
        out["Black cover, locked, main window open"] = core_percent(app.process.pid, seconds)
        return out
    finally:
        x.close()
        app.kill()
        server.stop()


def measure_bare(binary: str, dist: str, seconds: float, settle: float, width: int, height: int,
                 work: str) -> dict:
    server = XServer(width, height, work)
    env = {k: v for k, v in os.environ.items() if not k.lower().endswith("_proxy")}
    env.update({"DISPLAY": server.display, "GDK_BACKEND": "x11", "HOME": tempfile.mkdtemp(dir=work),
                "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"})
    process = subprocess.Popen([binary, dist, "hidden"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        time.sleep(2 * settle)  # nothing is shown to wait for: the pages load meanwhile
        if process.poll() is not None:
            raise HarnessError(f"the bare program ended with {process.returncode}")
        return {"bare program, main window hidden": core_percent(process.pid, seconds)}
    finally:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(10)
        server.stop()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--bare")
    parser.add_argument("--dist")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--settle", type=float, default=8)
    parser.add_argument("--screen", default="1920x1080")
    parser.add_argument("--covers", default="",
                        help="also each of these covers (mode ids, comma-separated), locked with "
                             "the main window closed")
    args = parser.parse_args()
    width, height = (int(v) for v in args.screen.split("x"))
    work = tempfile.mkdtemp(prefix="idle-cpu-")
    try:
        figures = measure_app(os.path.abspath(args.app), args.seconds, args.settle, width, height,
                              work)
        modes = [m for m in args.covers.split(",") if m]
        if modes:
            figures.update(measure_covers(os.path.abspath(args.app), modes, args.seconds,
                                          args.settle, width, height, work))
        if args.bare and args.dist:
            figures.update(measure_bare(os.path.abspath(args.bare), os.path.abspath(args.dist),
                                        args.seconds, args.settle, width, height, work))
    except HarnessError as error:
        print(f"idle_cpu: {error}", file=sys.stderr)
        return 1
    print(f"CPU of the process and its helpers, % of one core, over {args.seconds:g} s "
          f"(Xvfb {width}x{height}, {args.settle:g} s settle)")
    for name, value in figures.items():
        print(f"  {name:<52} {value:7.1f} %")
    print("targets: Black cover, locked, main window open <= 5 %; "
          "main window closed <= 2 %")
    return 0


if __name__ == "__main__":
    sys.exit(main())
