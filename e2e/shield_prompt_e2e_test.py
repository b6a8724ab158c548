#!/usr/bin/env python3
"""End-to-end test of the lock screen's password prompt in WebKitGTK: with a
password set, a lock shows the prompt on the shield once a key is typed,
keys typed on the keyboard fill the dots (the input tap runs on the live
capture: the shields stay passive and the floated keyboard's keys reach
the engine through the tap), a wrong password is refused and shown, and
the right one unlocks.

    shield_prompt_e2e_test.py --app path/to/hushcurtain_apex [--artifacts DIR]"""

from __future__ import annotations

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_process import SHIELD_TITLE, App  # noqa: E402
from app_session import AppSession, run_session_test, shields_cover  # noqa: E402
from checks import WAIT, Check  # noqa: E402
from page_inspector import Inspector  # noqa: E402
from waits import HarnessError, became, wait_for  # noqa: E402
from x_input import InputDevices, PhysicalInput  # noqa: E402
from x_session import Screenshot  # noqa: E402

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


def run(check: Check, session: AppSession) -> None:
    app, x, inspector, server = session.app, session.x, session.inspector, session.server
    artifacts = session.artifacts
    devices = InputDevices(server.display)
    try:
        keyboard = PhysicalInput(devices)
        monitors = x.monitors()

        # The first password is set from the main window, as the user would.
        set_reply = session.invoke("update_password",
                                   {"currentPassword": "", "newPassword": PASSWORD})
        check(set_reply.get("ok", {}).get("passwordSet") is True,
              f"the main window sets a password ({set_reply.get('error')})")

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
    finally:
        devices.close()


def main() -> int:
    return run_session_test(__doc__, run)


if __name__ == "__main__":
    sys.exit(main())
