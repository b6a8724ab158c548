#!/usr/bin/env python3
"""End-to-end test of the lock screen's password prompt in WebKitGTK: with a
password set, a lock shows the prompt on the shield once a key is typed,
keys typed on the keyboard fill the dots (the input tap runs on the live
capture: the shields stay passive and the floated keyboard's keys reach
the engine through the tap), a wrong password is refused and shown, and
the right one unlocks.

    shield_prompt_e2e_test.py --app path/to/hushcurtain_apex [--artifacts DIR]"""

from __future__ import annotations

import json
import os
import subprocess
import sys
import traceback

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_e2e_test import Check, main_page, run_script_test, shields_cover  # noqa: E402
from app_process import MAIN_TITLE, SHIELD_TITLE, App  # noqa: E402
from page_inspector import Inspector  # noqa: E402
from waits import HarnessError, became, wait_for  # noqa: E402
from x_input import InputDevices, PhysicalInput  # noqa: E402
from x_session import Screenshot, XClient, XServer  # noqa: E402

START_TIMEOUT = 30
WAIT = 15
PASSWORD = "hush2468"
PROMPT = """(() => {
  const shield = document.querySelector("[data-view=shield]");
  const panel = document.querySelector("[data-testid=shield-panel]");
  return shield ? {
    hwId: shield.dataset.hwId,
    forwarding: shield.dataset.forwarding,
    panel: panel ? panel.dataset.panel : null,
    dots: document.querySelectorAll("[data-testid=pin-dots] > span").length,
    message: document.querySelector("[data-testid=shield-message]")?.textContent ?? null,
  } : null;
})()"""


def shield_target(inspector: Inspector):
    targets = [t for t in inspector.targets() if "view=shield" in t.url]
    return targets[0] if len(targets) == 1 else None


def prompt_state(inspector: Inspector) -> dict:
    """What the shield shows; the page is looked up each time, since the app
    may open the shield again (a display change, a shield update)."""
    target = shield_target(inspector)
    try:
        return (inspector.evaluate(target, PROMPT, timeout=3) or {}) if target else {}
    except HarnessError:
        return {}


def saved_history(app: App):
    try:
        return app.history() or None
    except (OSError, ValueError):
        return None  # not written yet


def run(app_binary: str, artifacts: str) -> int:
    check = Check()
    server = XServer(1280, 800, artifacts)
    x = app = inspector = devices = None
    try:
        x = XClient(server.display)
        devices = InputDevices(server.display)
        keyboard = PhysicalInput(devices)
        monitors = x.monitors()
        app = App(app_binary, server.display, artifacts)
        app.start()
        app.wait_for_bridge(START_TIMEOUT)
        wait_for("the main window", lambda: x.viewable(MAIN_TITLE), START_TIMEOUT)
        inspector = Inspector(app.inspector_port)
        page = wait_for("the main page", lambda: main_page(inspector), START_TIMEOUT, 0.2)
        wait_for("the main page to render", lambda: inspector.evaluate(
            page, 'document.querySelector("[data-view=main]") !== null'), START_TIMEOUT, 0.2)

        # The first password is set from the main window, as the user would.
        set_reply = inspector.evaluate(page, f"""window.__DESKAPP__.invoke("update_password",
            {{currentPassword: "", newPassword: {json.dumps(PASSWORD)}}}).then((s) => s.passwordSet)""")
        check(set_reply is True, f"the main window sets a password ({set_reply})")

        reply = app.bridge("POST", "/lock", {})
        check(reply.status == 200, f"POST /lock answers 200 ({reply.status} {reply.body})")
        shields = wait_for("one shield per monitor", lambda: shields_cover(x, monitors), WAIT)
        check(len(shields) == len(monitors), "every monitor has its shield")
        check(became("the keyboard to float", devices.physical_floating, WAIT),
              "the input tap captures the keyboard")
        state = wait_for("the shield to render", lambda: prompt_state(inspector) or None,
                         WAIT, 0.2)
        check(state.get("forwarding") == "false" and state.get("panel") is None,
              f"the shield leaves input to the tap and shows no panel before a key ({state})")

        keyboard.type("nope", 0.06)
        check(became("four dots", lambda: prompt_state(inspector).get("dots") == 4, WAIT,
                     0.1), f"four typed keys show four dots ({prompt_state(inspector)})")
        state = prompt_state(inspector)
        check(state.get("panel") == "prompt", f"the password prompt shows ({state})")
        Screenshot(server.display, os.path.join(artifacts, "prompt-typed.ppm"))

        keyboard.press("Return")
        check(became("the wrong password's message", lambda: prompt_state(inspector)
                     .get("message") == "Incorrect password", WAIT, 0.1),
              f"a wrong password is refused and shown ({prompt_state(inspector)})")
        check(prompt_state(inspector).get("dots") == 0 and bool(x.viewable(SHIELD_TITLE)),
              "the dots are cleared and the shields stay")
        Screenshot(server.display, os.path.join(artifacts, "prompt-wrong.ppm"))

        # All but the last key fill the dots; the last one completes the
        # password (a blind match unlocks at once; without that, Return does).
        keyboard.type(PASSWORD[:-1], 0.06)
        check(became("the dots", lambda: prompt_state(inspector).get("dots")
                     == len(PASSWORD) - 1, WAIT, 0.1),
              f"{len(PASSWORD) - 1} dots for the typed keys ({prompt_state(inspector)})")
        Screenshot(server.display, os.path.join(artifacts, "prompt-typing.ppm"))
        keyboard.type(PASSWORD[-1])
        if not became("a blind unlock", lambda: not x.viewable(SHIELD_TITLE), 2):
            keyboard.press("Return")
        check(became("the shields to go", lambda: not x.viewable(SHIELD_TITLE), WAIT),
              "the right password unlocks: no shield is left")
        status = app.bridge("GET", "/status").body.get("lockState", {})
        check(status.get("isLocked") is False, "GET /status reports unlocked")
        history = wait_for("the history file", lambda: saved_history(app), WAIT, 0.1)
        ends = [e["detail"]["params"]["method"]["key"] for e in history[0]["events"]
                if e["kind"] == "unlocked"] if history else []
        check(ends == ["backend:method.password"], f"the session ended by password ({ends})")
        check(became("the keyboard attached", devices.physical_attached, WAIT),
              "the keyboard is attached again after the unlock")
    except (HarnessError, OSError, ValueError, KeyError, subprocess.SubprocessError) as error:
        traceback.print_exc()
        check(False, f"the run stopped early: {error}")
    finally:
        if inspector is not None:
            inspector.close()
        if app is not None:
            app.kill()
        if devices is not None:
            devices.close()
        if x is not None:
            x.close()
        server.stop()

    return check.summary(artifacts)


def main() -> int:
    return run_script_test(__doc__, run, "hushcurtain-e2e-prompt-")


if __name__ == "__main__":
    sys.exit(main())
