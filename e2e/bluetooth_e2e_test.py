#!/usr/bin/env python3
"""End-to-end test of the Bluetooth away lock in the running hushcurtain_apex
on a private Xvfb, its system D-Bus a private bus on which python-dbusmock
plays BlueZ (an adapter and a phone): the app's feed hears the phone's
advertisements, the guard arms, and when the phone falls silent the screens
lock after the grace; when it advertises again the guard is armed again.

    bluetooth_e2e_test.py --app path/to/hushcurtain_apex [--artifacts DIR]"""

from __future__ import annotations

import json
import os
import subprocess
import sys
import threading
from typing import Optional

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import Check  # noqa: E402
from app_session import AppSession, run_session_test  # noqa: E402
from waits import HarnessError, became, wait_for  # noqa: E402

PHONE = "AA:BB:CC:DD:EE:01"
PHONE_PATH = "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_01"
ADAPTER_PATH = "/org/bluez/hci0"
# Debian's interpreter, which has python3-dbusmock.
MOCK_PYTHON = "/usr/bin/python3"


class FakeBluez:
    """A private bus with BlueZ mocked on it, and a phone that advertises
    while `advertising` is set."""

    def __init__(self, artifacts: str):
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                       stdout=subprocess.PIPE)
        self.address = self.daemon.stdout.readline().decode().strip()
        if not self.address:
            raise HarnessError("dbus-daemon gave no address")
        log = open(os.path.join(artifacts, "dbusmock.log"), "ab")
        self.mock = subprocess.Popen([MOCK_PYTHON, "-m", "dbusmock", "--template", "bluez5"],
                                     env=dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=self.address),
                                     stdout=log, stderr=log)
        wait_for("BlueZ on the private bus", lambda: "true" in self.call(
            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "org.bluez",
            dest="org.freedesktop.DBus"), 20, 0.1)
        self.call("/", "org.bluez.Mock.AddAdapter", "hci0", "Desk")
        self.call("/", "org.bluez.Mock.AddDevice", "hci0", PHONE, "Ann's Phone")
        self.advertising = threading.Event()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._advertise, daemon=True)
        self._thread.start()

    def call(self, path: str, method: str, *args: str, dest: str = "org.bluez") -> str:
        done = subprocess.run(["gdbus", "call", "--address", self.address, "--dest", dest,
                               "--object-path", path, "--method", method, *args],
                              capture_output=True, timeout=10)
        if done.returncode != 0:
            raise HarnessError(f"{method}: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode()

    def discovering(self) -> bool:
        return "true" in self.call(ADAPTER_PATH, "org.freedesktop.DBus.Properties.Get",
                                   "org.bluez.Adapter1", "Discovering")

    def _advertise(self) -> None:
        rssi = -60
        while not self._stop.wait(0.4):
            if not self.advertising.is_set():
                continue
            rssi = -62 if rssi == -60 else -60  # BlueZ reports changes only
            try:
                self.call(PHONE_PATH, "org.freedesktop.DBus.Mock.UpdateProperties",
                          "org.bluez.Device1", f"{{'RSSI': <int16 {rssi}>}}")
            except (HarnessError, subprocess.TimeoutExpired):
                pass

    def close(self) -> None:
        self._stop.set()
        self._thread.join(5)
        for process in (self.mock, self.daemon):
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()


def runtime(session: AppSession) -> Optional[dict]:
    return session.evaluate("""window.__DESKAPP__?.invoke("invoke_extension",
        {method: "apex.get_services_snapshot", params: {}})
        .then((s) => s.bluetoothRuntime) ?? null""")


def locked(session: AppSession) -> bool:
    return bool(session.app.bridge("GET", "/status").body.get("lockState", {}).get("isLocked"))


def check_away_lock(check: Check, session: AppSession, bluez: FakeBluez) -> None:
    first = wait_for("the services snapshot", lambda: runtime(session), 20, 0.2)
    check(first["guardState"] == "disabled" and first["listenState"] in ("idle", "starting"),
          f"the away lock starts off and listens for nothing ({first})")

    config = {"enabled": True, "selectedDevices": [{"address": PHONE.lower(), "name": "Ann's Phone"}],
              "disconnectGraceSec": 2, "useRssiThreshold": False, "rssiThresholdDbm": -80,
              "lockScope": "all_screens"}
    saved = session.evaluate(f"""window.__DESKAPP__.invoke("invoke_extension",
        {{method: "apex.save_bluetooth_config", params: {json.dumps(config)}}})
        .then((s) => [s.bluetoothConfig.selectedDevices[0].address, s.bluetoothRuntime.guardState])""")
    check(saved == [PHONE, "waiting_first_presence"],
          f"the saved device is canonical and the guard waits for it ({saved})")

    bluez.advertising.set()
    armed = became("the guard armed by the phone's advertisements", lambda: (
        (r := runtime(session)) and r["listenState"] == "on" and r["guardState"] == "armed_present"
        and r["devices"] and r["devices"][0]["near"]), 30, 0.3)
    check(armed, f"the phone is heard and the guard arms ({runtime(session)})")
    check(bluez.discovering(), "the feed runs discovery on the adapter while listening")
    device = (runtime(session) or {}).get("devices", [{}])[0]
    check(device.get("address") == PHONE and device.get("signalDbm") in (-60, -61, -62),
          f"the device shows its address and the median signal ({device})")
    check(not locked(session), "nothing is locked while the phone is near")

    bluez.advertising.clear()
    check(became("the screens to lock once the phone is silent", lambda: locked(session), 45, 0.5),
          "the screens lock after 15 s of silence and the 2 s grace")
    check((runtime(session) or {}).get("guardState") == "locked_waiting_return",
          "the guard waits for the phone's return")
    session.settle(1.0)  # the lock screen renders
    session.screenshot("away-locked.png")

    bluez.advertising.set()
    check(became("the guard armed again", lambda: (runtime(session) or {}).get("guardState")
                 == "armed_present", 30, 0.3),
          "the phone's return arms the guard again (the lock stays until unlocked)")
    check(locked(session), "the lock itself stays")


def main() -> int:
    holder: dict[str, FakeBluez] = {}

    def body(check: Check, session: AppSession) -> None:
        check_away_lock(check, session, holder["bluez"])

    def session_env(artifacts: str) -> dict[str, str]:
        holder["bluez"] = FakeBluez(artifacts)
        return {"DBUS_SYSTEM_BUS_ADDRESS": holder["bluez"].address}

    try:
        return run_session_test(__doc__, body, session_env)
    finally:
        if "bluez" in holder:
            holder["bluez"].close()


if __name__ == "__main__":
    sys.exit(main())
