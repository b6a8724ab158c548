#!/usr/bin/env python3
"""End-to-end test of the web processes behind the app's views: the main
window and the tray panel share one web process, a lock's shields share one
of their own that ends with the lock; when both are killed during a lock the
shields stay over every display, their pages come back within a second, the
lock holds and an unlock still works.

    web_process_e2e_test.py --app path/to/hushcurtain_apex [--artifacts DIR]"""

from __future__ import annotations

import os
import signal
import sys
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import ROOT_COLOUR, WAIT, Check  # noqa: E402
from app_process import MAIN_TITLE, SHIELD_TITLE, descendants, process_name  # noqa: E402
from app_session import SHIELD_HW_ID, AppSession, run_session_test, shields_cover  # noqa: E402
from waits import HarnessError, became, wait_for  # noqa: E402
from x_session import Screenshot, XClient, count_colour  # noqa: E402

# Seconds from the kill until every shield page shows again, as the test sees
# it: a second, and what polling the pages through the inspector adds.
BACK_WITHIN = 1.5


def web_processes(session: AppSession) -> list[int]:
    return [pid for pid in descendants(session.app.process.pid)
            if process_name(pid).startswith("WebKitWebProces")]


def shield_pages_shown(session: AppSession, hardware_ids: list[str]) -> bool:
    shown = []
    for target in session.inspector.targets():
        if "view=shield" not in target.url:
            continue
        try:
            shown.append(session.inspector.evaluate(target, SHIELD_HW_ID, 0.3))
        except HarnessError:
            return False  # still loading
    return sorted(v for v in shown if v) == hardware_ids


def check_session(check: Check, session: AppSession) -> None:
    x, app = session.x, session.app
    monitors = x.monitors()
    became("the tray panel's page", lambda: any(
        "view=tray" in t.url for t in session.inspector.targets()), WAIT, 0.2)
    idle = web_processes(session)
    check(len(idle) == 1, f"the main window and the tray panel share one web process ({idle})")

    reply = app.bridge("POST", "/lock", {})
    check(reply.status == 200, f"POST /lock answers 200 ({reply.status} {reply.body})")
    wait_for("one shield per monitor", lambda: shields_cover(x, monitors), WAIT)
    hardware_ids = sorted(d["hardwareId"] for d in app.bridge("GET", "/status").body["displays"])
    wait_for("the shield pages", lambda: shield_pages_shown(session, hardware_ids), WAIT, 0.2)
    locked = web_processes(session)
    check(len(locked) == 2 and set(idle) < set(locked),
          f"the shields share one web process of their own ({idle} -> {locked})")

    # Kill it. The shields must cover every monitor at every moment (a
    # thread keeps looking), and their pages must be back soon.
    looking = threading.Event()
    looks = {"gaps": 0, "uncovered": 0, "shots": 0}

    def keep_looking():
        watcher = XClient(session.server.display)
        try:
            while not looking.is_set():
                if not shields_cover(watcher, monitors):
                    looks["gaps"] += 1
                shot = Screenshot(session.server.display)
                looks["shots"] += 1
                looks["uncovered"] += sum(count_colour(shot.region(m), ROOT_COLOUR)
                                          for m in monitors)
        finally:
            watcher.close()

    watcher = threading.Thread(target=keep_looking)
    watcher.start()
    killed_at = time.monotonic()
    for pid in locked:
        os.kill(pid, signal.SIGKILL)
    back_after = None
    while time.monotonic() - killed_at < 10:
        if shield_pages_shown(session, hardware_ids):
            back_after = time.monotonic() - killed_at
            break
        time.sleep(0.02)
    time.sleep(0.3)
    looking.set()
    watcher.join()
    gaps, uncovered = looks["gaps"], looks["uncovered"]
    check(gaps == 0 and uncovered == 0,
          f"the shields cover every monitor while their pages come back ({gaps} gaps, "
          f"{uncovered} uncovered pixels in {looks['shots']} screenshots)")
    check(back_after is not None and back_after <= BACK_WITHIN,
          f"the shield pages are back within {BACK_WITHIN} s ({back_after})")
    check(became("the app to hear of it", lambda: "the web process ended" in open(
        app.log_path, errors="replace").read(), WAIT), "the app is told the web process ended")
    again = web_processes(session)
    check(len(again) == 2 and not set(again) & set(locked),
          f"the main window's views and the shields each come back in one new web process "
          f"({locked} -> {again})")

    status = app.bridge("GET", "/status").body
    check(status.get("lockState", {}).get("isLocked") is True and bool(
        x.viewable(SHIELD_TITLE)), "the lock still holds")
    reply = app.bridge("POST", "/unlock", {"password": "anything"})
    check(reply.status == 200 and reply.body == {"ok": True, "unlocked": True},
          f"POST /unlock still unlocks ({reply.status} {reply.body})")
    check(became("the shields to go", lambda: not x.viewable(SHIELD_TITLE), WAIT),
          "no shield is left")
    check(became("the main window", lambda: x.viewable(MAIN_TITLE), WAIT),
          "the main window is back")
    check(became("the shields' web process to end", lambda: len(web_processes(session)) == 1,
                 WAIT), f"the shields' web process ends with the lock ({web_processes(session)})")


if __name__ == "__main__":
    sys.exit(run_session_test(__doc__, check_session))
