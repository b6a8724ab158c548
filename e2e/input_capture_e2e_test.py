#!/usr/bin/env python3
"""End-to-end test of the live input capture of hushcurtain_apex on a
private Xvfb: while a lock runs, the server's physical devices ("Xvfb
keyboard", "Xvfb mouse") float and the XTEST devices stay attached, so
that `xdotool type` reaches an ordinary X client (xev) under the shields
and does not unlock, while the floated devices' own input is blocked and
counted and a key press on them unlocks (no password is set); after the
unlock the devices are attached again, and when the application
is killed with SIGKILL during a lock its guardian attaches them within a
second. Reports the time from POST /lock to the devices floating.

    input_capture_e2e_test.py --app path/to/hushcurtain_apex [--artifacts DIR]"""

from __future__ import annotations

import argparse
import ctypes
import ctypes.util
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_e2e_test import START_TIMEOUT, WAIT, Check, fresh_artifacts, shields_cover  # noqa: E402
from app_process import App, alive  # noqa: E402
from waits import HarnessError, became, wait_for  # noqa: E402
from x_session import XClient, XServer  # noqa: E402

PHYSICAL = ("Xvfb keyboard", "Xvfb mouse")
XI_SLAVE_POINTER, XI_SLAVE_KEYBOARD, XI_FLOATING_SLAVE = 3, 4, 5
TYPED = "agent42"


class _XIDeviceInfo(ctypes.Structure):
    _fields_ = [("deviceid", ctypes.c_int), ("name", ctypes.c_char_p), ("use", ctypes.c_int),
                ("attachment", ctypes.c_int), ("enabled", ctypes.c_int),
                ("num_classes", ctypes.c_int), ("classes", ctypes.c_void_p)]


class InputDevices:
    """The server's slave devices through XInput 2 (libXi through ctypes)."""

    def __init__(self, display: str):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xi = ctypes.CDLL(ctypes.util.find_library("Xi") or "libXi.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xi.XIQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_int)]
        self.xi.XIQueryDevice.restype = ctypes.POINTER(_XIDeviceInfo)
        self.xi.XIQueryDevice.argtypes = [ctypes.c_void_p, ctypes.c_int,
                                          ctypes.POINTER(ctypes.c_int)]
        self.xi.XIFreeDeviceInfo.argtypes = [ctypes.POINTER(_XIDeviceInfo)]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise HarnessError(f"cannot open {display}")
        major, minor = ctypes.c_int(2), ctypes.c_int(0)
        if self.xi.XIQueryVersion(self.display, ctypes.byref(major), ctypes.byref(minor)) != 0:
            raise HarnessError("the X server has no XInput 2")

    def close(self) -> None:
        self.x11.XCloseDisplay(self.display)

    def slaves(self) -> dict[str, tuple[bool, int]]:
        """Slave name -> (floating, master id)."""
        count = ctypes.c_int(0)
        info = self.xi.XIQueryDevice(self.display, 0, ctypes.byref(count))  # XIAllDevices
        out = {}
        for i in range(count.value):
            d = info[i]
            if d.use in (XI_SLAVE_POINTER, XI_SLAVE_KEYBOARD, XI_FLOATING_SLAVE):
                floating = d.use == XI_FLOATING_SLAVE
                out[d.name.decode(errors="replace")] = (floating, 0 if floating else d.attachment)
        if info:
            self.xi.XIFreeDeviceInfo(info)
        return out

    def ids(self) -> dict[str, int]:
        count = ctypes.c_int(0)
        info = self.xi.XIQueryDevice(self.display, 0, ctypes.byref(count))
        out = {info[i].name.decode(errors="replace"): info[i].deviceid
               for i in range(count.value)}
        if info:
            self.xi.XIFreeDeviceInfo(info)
        return out

    def physical_floating(self) -> bool:
        s = self.slaves()
        return all(s.get(name, (False, 0))[0] for name in PHYSICAL)

    def physical_attached(self) -> bool:
        s = self.slaves()
        return all(name in s and not s[name][0] for name in PHYSICAL)

    def xtest_attached(self) -> bool:
        xtest = [v for k, v in self.slaves().items() if "XTEST" in k]
        return len(xtest) >= 2 and not any(floating for floating, _ in xtest)


class _XDevice(ctypes.Structure):
    _fields_ = [("device_id", ctypes.c_ulong), ("num_classes", ctypes.c_int),
                ("classes", ctypes.c_void_p)]


class PhysicalInput:
    """Input made to come from the server's own devices ("Xvfb keyboard",
    "Xvfb mouse") even while they float: XTEST's device events through the
    first version of the input extension."""

    def __init__(self, devices: InputDevices):
        self.devices = devices
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        xi = devices.xi
        xi.XOpenDevice.restype = ctypes.POINTER(_XDevice)
        xi.XOpenDevice.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XTestFakeDeviceKeyEvent.argtypes = [
            ctypes.c_void_p, ctypes.POINTER(_XDevice), ctypes.c_uint, ctypes.c_int,
            ctypes.c_void_p, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeDeviceMotionEvent.argtypes = [
            ctypes.c_void_p, ctypes.POINTER(_XDevice), ctypes.c_int, ctypes.c_int,
            ctypes.POINTER(ctypes.c_int), ctypes.c_int, ctypes.c_ulong]
        devices.x11.XFlush.argtypes = [ctypes.c_void_p]
        ids = devices.ids()
        self.keyboard = xi.XOpenDevice(devices.display, ids["Xvfb keyboard"])
        self.mouse = xi.XOpenDevice(devices.display, ids["Xvfb mouse"])
        if not self.keyboard or not self.mouse:
            raise HarnessError("the physical devices cannot be opened")

    def key(self, keycode: int) -> None:
        for down in (1, 0):
            self.xtst.XTestFakeDeviceKeyEvent(self.devices.display, self.keyboard, keycode, down,
                                              None, 0, 0)
        self.devices.x11.XFlush(self.devices.display)

    def move(self, dx: int, dy: int) -> None:
        axes = (ctypes.c_int * 2)(dx, dy)
        self.xtst.XTestFakeDeviceMotionEvent(self.devices.display, self.mouse, 1, 0, axes, 2, 0)
        self.devices.x11.XFlush(self.devices.display)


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

        # 4. SIGKILL during a lock: the guardian attaches them.
        status, took = lock_timed(app, devices)
        check(status == 200 and took >= 0, "second lock: the devices float again")
        print(f"     POST /lock to the devices floating: {took * 1000:.0f} ms")
        killed = time.monotonic()
        os.kill(app.process.pid, signal.SIGKILL)
        app.process.wait(WAIT)
        back = became("the devices attached", devices.physical_attached, 1.0, 0.01)
        check(back, f"kill -9 during a lock: both devices are attached within a second "
                    f"({(time.monotonic() - killed) * 1000:.0f} ms)")
        check(became("the guardian to end", lambda: not guardians(server.display), WAIT),
              "the guardian ends once the devices are back")
    except (HarnessError, OSError, ValueError, KeyError, subprocess.SubprocessError) as error:
        traceback.print_exc()
        check(False, f"the run stopped early: {error}")
    finally:
        if app is not None:
            app.kill()
        if xev is not None:
            xev.terminate()
            xev.wait(10)
        if devices is not None:
            devices.close()
        if x is not None:
            x.close()
        server.stop()

    print(f"artifacts: {artifacts}")
    print(f"{check.passed} passed, {check.failed} failed")
    return 0 if check.failed == 0 else 1


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", required=True, help="the hushcurtain_apex executable")
    parser.add_argument("--artifacts", help="folder for logs")
    args = parser.parse_args()
    artifacts = args.artifacts or tempfile.mkdtemp(prefix="hushcurtain-input-e2e-")
    fresh_artifacts(artifacts)
    started = time.monotonic()
    code = run(os.path.abspath(args.app), artifacts)
    print(f"took {time.monotonic() - started:.1f} s")
    return code


if __name__ == "__main__":
    sys.exit(main())
