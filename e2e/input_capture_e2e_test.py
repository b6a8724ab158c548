#!/usr/bin/env python3
"""End-to-end test of the live input capture of hushcurtain_apex on a
private Xvfb: while a lock runs, the server's physical devices ("Xvfb
keyboard", "Xvfb mouse") float and the XTEST devices stay attached, so
that `xdotool type` reaches an ordinary X client (xev) under the shields
and does not unlock, while the floated devices' own input is blocked and
counted and a key press on them unlocks (no password is set); after the
unlock the devices are attached again. A guardian killed during a lock is
replaced at once, again and again, while the lock and the floated devices
hold; and when the application is then killed with SIGKILL, the guardian
that took over attaches them within a second. With a guardian that can be
started only once, killing it during a lock attaches the devices again at
once and the lock goes on with focused shields, one of which has the
keyboard focus and takes a key itself. Reports the time from
POST /lock to the devices floating and from a guardian's end to its
successor.

    input_capture_e2e_test.py --app path/to/hushcurtain_apex [--artifacts DIR]"""

from __future__ import annotations

import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
import traceback

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_session import shields_cover  # noqa: E402
from checks import START_TIMEOUT, WAIT, Check, run_script_test  # noqa: E402
from app_process import App, alive  # noqa: E402
from waits import HarnessError, became, wait_for  # noqa: E402
from x_input import InputDevices, PhysicalInput  # noqa: E402
from x_session import XClient, XServer  # noqa: E402

TYPED = "agent42"


def typed_keys(path: str) -> str:
    """The characters of the key presses xev reported."""
    with open(path, errors="replace") as f:
        blocks = f.read().split("\n\n")
    out = []
    for block in blocks:
        if block.lstrip().startswith("KeyPress event"):
            m = re.search(r'XLookupString gives 1 bytes: \(\w+\) "(.)"', block)
            if m:
                out.append(m.group(1))
    return "".join(out)


def guardians(display: str) -> list[int]:
    """Input guardians running for this X server."""
    out = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or not alive(int(entry)):
            continue
        try:
            with open(f"/proc/{entry}/comm") as f:
                if not f.read().startswith("deskapp-input"):
                    continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                if f"DISPLAY={display}".encode() in f.read().split(b"\0"):
                    out.append(int(entry))
        except OSError:
            continue
    return out


def kill_guardian(display: str) -> tuple[bool, float]:
    """SIGKILL to the one guardian: whether another one took over, and the
    seconds that took."""
    running = guardians(display)
    if len(running) != 1:
        raise HarnessError(f"one guardian expected, found {running}")

    def taken_over() -> bool:
        now = guardians(display)
        return len(now) == 1 and now[0] != running[0]

    killed = time.monotonic()
    os.kill(running[0], signal.SIGKILL)
    successor = became("a new guardian", taken_over, 2.0, 0.005)
    return successor, time.monotonic() - killed


def app_with_one_guardian(app_binary: str, artifacts: str) -> str:
    """The app in a folder of its own, beside a guardian that starts once
    only (the app takes the guardian beside its executable)."""
    folder = os.path.join(artifacts, "guardian-once")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    binary = os.path.join(folder, os.path.basename(app_binary))
    try:
        os.link(app_binary, binary)
    except OSError:
        shutil.copy2(app_binary, binary)
    real = os.path.join(os.path.dirname(os.path.realpath(app_binary)), "..", "deskapp",
                        "deskapp-input-guardian")
    if not os.access(real, os.X_OK):
        raise HarnessError(f"no guardian at {real}")
    used = os.path.join(folder, "used")
    script = os.path.join(folder, "deskapp-input-guardian")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\nif [ -e '{used}' ]; then exit 1; fi\ntouch '{used}'\n"
                f"exec '{os.path.realpath(real)}'\n")
    os.chmod(script, 0o755)
    return binary


def xdotool(display: str, *args: str, check: bool = True) -> str:
    env = dict(os.environ, DISPLAY=display)
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                          timeout=WAIT, check=check).stdout


def lock_timed(app: App, devices: InputDevices) -> tuple[int, float]:
    """POST /lock on a thread of its own while the devices are watched:
    the reply status and the seconds from the request to both floating."""
    reply = {}
    start = time.monotonic()
    thread = threading.Thread(target=lambda: reply.setdefault("r", app.bridge("POST", "/lock",
                                                                              {})))
    thread.start()
    floated = None
    deadline = start + WAIT
    while time.monotonic() < deadline:
        if devices.physical_floating():
            floated = time.monotonic() - start
            break
        time.sleep(0.002)
    thread.join(WAIT)
    status = reply["r"].status if "r" in reply else 0
    return status, floated if floated is not None else -1.0


def run(app_binary: str, artifacts: str) -> int:
    check = Check()
    server = XServer(1280, 800, artifacts)
    x = devices = app = xev = None
    xev_log = os.path.join(artifacts, "xev.log")
    try:
        x = XClient(server.display)
        devices = InputDevices(server.display)
        monitors = x.monitors()
        check(devices.physical_attached() and devices.xtest_attached(),
              f"before the app: the physical and XTEST devices are attached ({devices.slaves()})")

        with open(xev_log, "wb") as log:
            xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-geometry", "400x300+40+40",
                                    "-event", "keyboard"],
                                   env=dict(os.environ, DISPLAY=server.display), stdout=log,
                                   stderr=subprocess.STDOUT)
        xev_window = wait_for("the xev window", lambda: xdotool(
            server.display, "search", "--name", "Event Tester", check=False).split(), START_TIMEOUT)[0]

        app = App(app_binary, server.display, artifacts)
        app.start()
        app.wait_for_bridge(START_TIMEOUT)

        # 1. A lock floats the physical devices; the XTEST ones stay.
        status, took = lock_timed(app, devices)
        check(status == 200 and took >= 0,
              f"lock: POST /lock answers 200 and both physical devices float ({status})")
        print(f"     POST /lock to the devices floating: {took * 1000:.0f} ms")
        check(became("the shields", lambda: shields_cover(x, monitors), WAIT),
              "lock: the shields cover the screen")
        check(devices.xtest_attached(), "lock: the XTEST devices stay attached")
        lock_state = app.bridge("GET", "/status").body.get("lockState", {})
        check(lock_state.get("ghostPassActive") is True,
              f"lock: the input tap runs ({lock_state.get('ghostPassActive')})")

        # 2. An agent's synthetic typing reaches the client under the shield.
        xdotool(server.display, "windowfocus", "--sync", xev_window)
        xdotool(server.display, "type", "--delay", "30", TYPED)
        check(became("xev to see the typing", lambda: typed_keys(xev_log) == TYPED, WAIT),
              f"lock: xdotool type reaches xev under the shield ({typed_keys(xev_log)!r})")

        time.sleep(1)  # past the moment the lock began, when a key is still its own
        check(app.bridge("GET", "/status").body["lockState"]["isLocked"] is True,
              "lock: the agent's typing is not taken for the user's")

        # 3. The floated devices' own input is the user's: a move is blocked
        # and counted, and (no password set) a key press unlocks.
        physical = PhysicalInput(devices)
        physical.move(5, 5)
        time.sleep(0.3)
        physical.key(38)
        unlocked = became("the unlock", lambda: app.bridge("GET", "/status").body["lockState"][
            "isLocked"] is False, WAIT)
        history = wait_for("the away history", lambda: os.path.exists(os.path.join(
            app.data_dir, "history-config-apex.json")) and app.history(), WAIT)
        session = history[0]
        methods = [e["detail"]["params"]["method"]["key"] for e in session.get("events", [])
                   if e["kind"] == "unlocked"]
        check(unlocked and methods == ["backend:method.anyKey"],
              f"physical input: a key on the floated keyboard unlocks ({methods})")
        check(session.get("physicalMouseMovesBlocked", 0) >= 1,
              f"physical input: the mouse's move was blocked and counted "
              f"({session.get('physicalMouseMovesBlocked')})")
        check(became("the devices attached", devices.physical_attached, WAIT),
              f"unlock: both physical devices are attached again ({devices.slaves()})")

        # 4. Guardians killed during one lock: each is replaced, and the
        # lock and the floated devices hold throughout.
        status, took = lock_timed(app, devices)
        check(status == 200 and took >= 0, "second lock: the devices float again")
        print(f"     POST /lock to the devices floating: {took * 1000:.0f} ms")
        for kill in range(1, 4):
            replaced, took = kill_guardian(server.display)
            check(replaced, f"guardian killed ({kill}): a new one runs at once "
                            f"({took * 1000:.0f} ms)")
            time.sleep(0.3)
            lock_state = app.bridge("GET", "/status").body["lockState"]
            check(lock_state["isLocked"] is True and lock_state["ghostPassActive"] is True,
                  f"guardian killed ({kill}): the lock and its input tap hold")
            check(devices.physical_floating(),
                  f"guardian killed ({kill}): both devices still float ({devices.slaves()})")
        check(app.bridge("POST", "/unlock", {"password": "any"}).status == 200,
              "after the guardians: POST /unlock ends the lock")
        check(became("the devices attached", devices.physical_attached, WAIT),
              f"after the guardians: the unlock attaches both devices ({devices.slaves()})")
        check(became("the guardian to end", lambda: not guardians(server.display), WAIT),
              "after the guardians: the last one ends with the unlock")

        # 5. SIGKILL during a lock whose first guardian was killed: the one
        # that took over attaches them.
        status, took = lock_timed(app, devices)
        check(status == 200 and took >= 0, "third lock: the devices float again")
        replaced, took = kill_guardian(server.display)
        check(replaced, f"third lock: the killed guardian is replaced ({took * 1000:.0f} ms)")
        killed = time.monotonic()
        os.kill(app.process.pid, signal.SIGKILL)
        app.process.wait(WAIT)
        back = became("the devices attached", devices.physical_attached, 1.0, 0.01)
        check(back, f"kill -9 during a lock: both devices are attached within a second "
                    f"({(time.monotonic() - killed) * 1000:.0f} ms)")
        check(became("the guardian to end", lambda: not guardians(server.display), WAIT),
              "the guardian ends once the devices are back")

        # 6. No new guardian can be started: the devices go back at once and
        # the lock goes on with focused shields, which take the user's key.
        app.kill()
        app = App(app_with_one_guardian(app_binary, artifacts), server.display, artifacts)
        app.start()
        app.wait_for_bridge(START_TIMEOUT)
        status, took = lock_timed(app, devices)
        check(status == 200 and took >= 0, "one guardian only: the lock floats the devices")
        killed = time.monotonic()
        os.kill(guardians(server.display)[0], signal.SIGKILL)
        back = became("the devices attached", devices.physical_attached, 2.0, 0.01)
        check(back, f"one guardian only: the devices are attached again within 2 s "
                    f"({(time.monotonic() - killed) * 1000:.0f} ms)")

        def focused_shields() -> bool:
            state = app.bridge("GET", "/status").body["lockState"]
            return state["isLocked"] is True and state["ghostPassActive"] is False

        check(became("the lock without its tap", focused_shields, WAIT),
              "one guardian only: the lock holds, now without the input tap")
        check(became("the shields", lambda: shields_cover(x, monitors), WAIT),
              "one guardian only: the shields still cover the screen")
        check(not guardians(server.display), "one guardian only: no guardian runs")
        check(became("a shield to have the focus", lambda: xdotool(
            server.display, "getwindowfocus", "getwindowname", check=False).strip() ==
            "Curtain Shield", WAIT), "one guardian only: a shield has the keyboard focus")

        # Keys through the master keyboard, where the attached devices'
        # keys go now, until one is taken (keys in the lock's first moments
        # are swallowed as the ones that locked it).
        def key_unlocks() -> bool:
            xdotool(server.display, "key", "a")
            time.sleep(0.2)
            return app.bridge("GET", "/status").body["lockState"]["isLocked"] is False

        check(became("a key to unlock", key_unlocks, WAIT, 0.3),
              "one guardian only: the focused shield takes a key and unlocks")
    except (HarnessError, OSError, ValueError, KeyError, subprocess.SubprocessError) as error:
        traceback.print_exc()
        check(False, f"the run stopped early: {error}")
    finally:
        if app is not None:
            app.kill()
        shutil.rmtree(os.path.join(artifacts, "guardian-once"), ignore_errors=True)
        if xev is not None:
            xev.terminate()
            xev.wait(10)
        if devices is not None:
            devices.close()
        if x is not None:
            x.close()
        server.stop()

    return check.summary(artifacts)


def main() -> int:
    return run_script_test(__doc__, run, "hushcurtain-input-e2e-")


if __name__ == "__main__":
    sys.exit(main())
