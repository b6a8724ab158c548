"""hushcurtain_apex as a process with a home folder of its own, its agent
bridge, and the processes it starts (WebKit's, under bubblewrap)."""

from __future__ import annotations

import json
import os
import shutil
import signal
import subprocess
import tempfile
import urllib.error
import urllib.request
import weakref
from dataclasses import dataclass
from typing import Optional

from waits import HarnessError, free_tcp_port, local_http, wait_for

SHIELD_TITLE = "Curtain Shield"
MAIN_TITLE = "HushCurtain Apex"
DATA_FOLDER = ".hushcurtain"
BRIDGE_FILE = "bridge-apex.json"
CONFIG_FILE = "config-apex.json"
TOKEN_HEADER = "X-Curtain-Token"


def descendants(pid: int) -> list[int]:
    """Every process below `pid` (WebKit's web and network processes run
    under bubblewrap, a child of the application)."""
    parents: dict[int, list[int]] = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name is in parentheses and may hold spaces.
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        parents.setdefault(ppid, []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        for child in parents.get(todo.pop(), []):
            out.append(child)
            todo.append(child)
    return out


def process_name(pid: int) -> str:
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def memory_kib(pid: int) -> tuple[int, int]:
    """(resident, proportional) set size in KiB; 0 where unreadable."""
    rss = pss = 0
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    rss = int(line.split()[1])
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return rss, pss


def alive(pid: int) -> bool:
    try:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        return state != "Z"
    except OSError:
        return False


@dataclass(frozen=True)
class Reply:
    status: int
    body: dict


class App:
    """hushcurtain_apex with a temporary home folder of its own on `display`.

    WebKit runs as it would for the user: nothing is changed for root (its
    bubblewrap sandbox starts as root on these machines). The pages can be
    inspected through WebKit's remote inspector on a loopback port of our
    own, which the developer-extras switch of deskapp allows."""

    def __init__(self, binary: str, display: str, work_dir: str,
                 extra_env: Optional[dict[str, str]] = None):
        self.binary = binary
        self.home = tempfile.mkdtemp(prefix="home-", dir=work_dir)
        self.log_path = os.path.join(work_dir, "app.log")
        # The runtime folder holds WebKit's sandbox sockets, whose paths must
        # stay under the 108 bytes of a Unix socket address however deep
        # the checkout lies, so it lives in the system's temporary folder.
        runtime_dir = tempfile.mkdtemp(prefix="hush-run-")
        weakref.finalize(self, shutil.rmtree, runtime_dir, True)
        self.runtime_dir = runtime_dir
        self.inspector_port = free_tcp_port()
        # Proxy variables go too: GLib would send WebKit's loopback inspector
        # connections through them.
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "DBUS_", "WAYLAND_", "DESKAPP_", "WEBKIT_"))
               and not k.lower().endswith("_proxy")}
        env.update({
            "HOME": self.home,
            "DISPLAY": display,
            "GDK_BACKEND": "x11",
            "XDG_RUNTIME_DIR": runtime_dir,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            # No session bus: the app must not join the developer's desktop
            # session (its tray icon would appear there).
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(runtime_dir, "no-bus"),
            "DESKAPP_DEVTOOLS": "1",
            "WEBKIT_INSPECTOR_HTTP_SERVER": f"127.0.0.1:{self.inspector_port}",
        })
        env.update(extra_env or {})
        self.env = env
        self.process: Optional[subprocess.Popen] = None
        self.token = ""
        self.port = 0

    @property
    def data_dir(self) -> str:
        return os.path.join(self.home, DATA_FOLDER)

    def start(self) -> None:
        log = open(self.log_path, "ab")
        self.process = subprocess.Popen([self.binary], env=self.env, stdout=log, stderr=log,
                                        stdin=subprocess.DEVNULL, start_new_session=True)
        log.close()

    def launch_again(self, timeout: float) -> int:
        """A second launch with the same home folder; its exit status."""
        with open(self.log_path, "ab") as log:
            return subprocess.run([self.binary], env=self.env, stdout=log, stderr=log,
                                  stdin=subprocess.DEVNULL, timeout=timeout).returncode

    def wait_for_bridge(self, timeout: float) -> dict:
        path = os.path.join(self.data_dir, BRIDGE_FILE)

        def discovery():
            if self.process.poll() is not None:
                raise HarnessError(f"the app ended with {self.process.returncode} at start")
            try:
                with open(path) as f:
                    record = json.load(f)
            except (OSError, ValueError):
                return None  # not written yet (it is moved into place whole)
            return record if record.get("pid") == self.process.pid else None

        record = wait_for(f"the discovery file {path}", discovery, timeout)
        self.token, self.port = record["token"], record["port"]
        return record

    def config(self) -> dict:
        with open(os.path.join(self.data_dir, CONFIG_FILE)) as f:
            return json.load(f)

    def history(self) -> list:
        """The away sessions recorded so far, newest first."""
        with open(os.path.join(self.data_dir, "history-" + CONFIG_FILE)) as f:
            return json.load(f)

    def bridge(self, method: str, path: str, body: Optional[dict] = None,
               token: Optional[str] = None, timeout: float = 20) -> Reply:
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data,
                                         method=method)
        request.add_header(TOKEN_HEADER, self.token if token is None else token)
        if data is not None:
            request.add_header("Content-Type", "application/json")
        try:
            with local_http.open(request, timeout=timeout) as response:
                return Reply(response.status, json.loads(response.read() or b"{}"))
        except urllib.error.HTTPError as error:
            return Reply(error.code, json.loads(error.read() or b"{}"))

    def terminate(self, timeout: float) -> int:
        self.process.send_signal(signal.SIGTERM)
        return self.process.wait(timeout)

    def kill(self) -> None:
        """Ends the app and what is left of its process group, whatever state
        it is in."""
        if self.process is None:
            return
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait(10)
