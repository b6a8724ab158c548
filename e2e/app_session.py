"""One run of the app for a test file of its own: a private Xvfb with the
root painted, the app with a home folder of its own, its main window and
page through the inspector, and the pointer driven as a person would
(xdotool's XTEST input)."""

from __future__ import annotations

import json
import os
import subprocess
import time
import traceback
from typing import Callable, Optional

from app_process import MAIN_TITLE, SHIELD_TITLE, App
from checks import ROOT_COLOUR, START_TIMEOUT, Check, script_arguments
from page_inspector import Inspector
from waits import HarnessError, wait_for
from x_session import Rect, Screenshot, XClient, XServer

SHIELD_HW_ID = 'document.querySelector("[data-view=shield]")?.dataset.hwId ?? null'


def main_page(inspector: Inspector):
    targets = [t for t in inspector.targets() if t.url.endswith("/index.html")]
    return targets[0] if len(targets) == 1 else None


def shields_cover(x: XClient, monitors) -> list:
    """The viewable shields once there is exactly one per monitor, each with
    the monitor's bounds; else an empty list."""
    shields = x.viewable(SHIELD_TITLE)
    if sorted((s.rect.x, s.rect.y, s.rect.width, s.rect.height) for s in shields) != sorted(
            (m.x, m.y, m.width, m.height) for m in monitors):
        return []
    return shields


class AppSession:
    def __init__(self, app_binary: str, artifacts: str, width: int = 1280, height: int = 800,
                 extra_env: Optional[dict[str, str]] = None):
        self.artifacts = artifacts
        self.server = XServer(width, height, artifacts)
        self.x: Optional[XClient] = None
        self.app: Optional[App] = None
        self.inspector: Optional[Inspector] = None
        self.page = None
        try:
            self.x = XClient(self.server.display)
            self.x.paint_root(ROOT_COLOUR)
            self.app = App(app_binary, self.server.display, artifacts, extra_env)
            self.launch()
        except BaseException:
            self.close()
            raise

    def launch(self) -> None:
        """Starts the app (again, after it ended: the same home folder) and
        waits for its bridge, its main window and the main page."""
        if self.inspector is not None:
            self.inspector.close()
            self.inspector = None
        self.app.start()
        self.bridge_record = self.app.wait_for_bridge(START_TIMEOUT)
        wait_for("the main window", lambda: self.x.viewable(MAIN_TITLE), START_TIMEOUT)
        self.inspector = Inspector(self.app.inspector_port)
        self.page = wait_for("the main page in the inspector",
                             lambda: main_page(self.inspector), START_TIMEOUT, 0.2)
        wait_for("the main page to render", lambda: self.evaluate(
            'document.querySelector("[data-view=main]") !== null'), START_TIMEOUT, 0.2)

    def evaluate(self, expression: str, timeout: float = 10):
        return self.inspector.evaluate(self.page, expression, timeout)

    def invoke(self, command: str, args: Optional[dict] = None):
        """Runs an IPC command as the page does: {"ok": reply} or {"error": ...}."""
        return self.evaluate(f"""window.__DESKAPP__.invoke({json.dumps(command)},
            {json.dumps(args or {})}).then((r) => ({{ok: r}}), (e) => ({{error: e}}))""")

    def rpc(self, method: str, params: Optional[dict] = None):
        """An edition service method through "invoke_extension", as invoke."""
        return self.invoke("invoke_extension", {"method": method, "params": params or {}})

    def x_env(self) -> dict[str, str]:
        """The environment of another program on this session's X server."""
        return dict(os.environ, DISPLAY=self.server.display)

    def main_rect(self) -> Optional[Rect]:
        main = self.x.viewable(MAIN_TITLE)
        return main[0].rect if len(main) == 1 else None

    def screenshot(self, name: str) -> Screenshot:
        return Screenshot(self.server.display, os.path.join(self.artifacts, name))

    def pointer(self, *steps: str) -> None:
        """xdotool commands in one run, e.g. "mousemove 10 20", "mousedown 1"."""
        words = []
        for step in steps:
            words += step.split() + ["sleep", "0.15"]
        env = dict(os.environ, DISPLAY=self.server.display)
        done = subprocess.run(["xdotool"] + words, env=env, capture_output=True, timeout=30)
        if done.returncode != 0:
            raise HarnessError(f"xdotool failed: {done.stderr.decode(errors='replace')}")

    def settle(self, seconds: float = 0.3) -> None:
        time.sleep(seconds)

    def close(self) -> None:
        if self.inspector is not None:
            self.inspector.close()
        if self.app is not None:
            self.app.kill()
        if self.x is not None:
            self.x.close()
        self.server.stop()


def run_session_test(doc: str, body: Callable[[Check, AppSession], None],
                     session_env: Optional[Callable[[str], dict[str, str]]] = None) -> int:
    """The command line of a test file (--app, --artifacts): `body` checks
    one AppSession; the exit status says whether every check passed.
    `session_env`, given the artifacts folder, adds to the app's environment."""
    app, artifacts = script_arguments(doc, "hushcurtain-e2e-")
    started = time.monotonic()
    check = Check()
    session = None
    try:
        extra_env = session_env(artifacts) if session_env else None
        session = AppSession(app, artifacts, extra_env=extra_env)
        body(check, session)
    except (HarnessError, OSError, ValueError, KeyError, IndexError, TypeError, AttributeError,
            subprocess.SubprocessError) as error:
        traceback.print_exc()
        check(False, f"the run stopped early: {error}")
    finally:
        if session is not None:
            session.close()
    code = check.summary(artifacts)
    print(f"took {time.monotonic() - started:.1f} s")
    return code
