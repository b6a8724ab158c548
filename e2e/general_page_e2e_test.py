#!/usr/bin/env python3
"""End-to-end test of the main window's General page: a real pointer click
on one of its switches (through the X server) saves the settings into the
config file, and after a restart with the same home folder the page shows
the saved value. With E2E_PAGE_SHOTS=1 it ends with pictures of the main
window's pages at their narrow width in both languages.

    general_page_e2e_test.py --app path/to/hushcurtain_apex [--artifacts DIR]"""

from __future__ import annotations

import json
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_process import MAIN_TITLE  # noqa: E402
from app_session import AppSession, run_session_test  # noqa: E402
from checks import START_TIMEOUT, WAIT, Check  # noqa: E402
from page_inspector import Inspector  # noqa: E402
from waits import HarnessError, became, wait_for  # noqa: E402
from x_session import Screenshot  # noqa: E402

SWITCH = "Prevent automatic sleep"
# Set to 1, the run ends with pictures of the main window's pages at its
# narrow width in both languages (artifacts "pages-*.png").
PAGE_SHOTS = "E2E_PAGE_SHOTS"
NARROW_WIDTH = 820
# The revealed recovery code: its lines (a narrow row may wrap it between
# groups only) and whether it is shown at all.
CODE_LINES = """(() => {
  const code = document.querySelector("[data-testid=recovery-code]");
  return code ? new Set([...code.getClientRects()].map((r) => Math.round(r.top))).size : 0;
})()"""


def centre_of(inspector: Inspector, page, selector: str):
    """The centre of the first element matching `selector`, in page pixels."""
    return inspector.evaluate(page, f"""(() => {{
      const e = document.querySelector({json.dumps(selector)});
      if (!e) return null;
      const r = e.getBoundingClientRect();
      return r.width > 0 ? [r.left + r.width / 2, r.top + r.height / 2] : null;
    }})()""")


def switch_state(inspector: Inspector, page):
    return inspector.evaluate(page, f"""(() => {{
      for (const s of document.querySelectorAll("[role=switch][aria-labelledby]")) {{
        const title = document.getElementById(s.getAttribute("aria-labelledby"));
        if (title && title.textContent === {json.dumps(SWITCH)}) {{
          const r = s.getBoundingClientRect();
          return {{checked: s.getAttribute("aria-checked"), x: r.left + r.width / 2, y: r.top + r.height / 2}};
        }}
      }}
      return null;
    }})()""")


def pointer_to(display: str, x: int, y: int, *then: str) -> None:
    # No --sync: it waits forever when the pointer is already there.
    subprocess.run(["xdotool", "mousemove", str(x), str(y), *then],
                   env={**os.environ, "DISPLAY": display}, check=True, timeout=10)


def page_origin(display: str, inspector: Inspector, page, window):
    """Where the page's top-left corner is on the screen: the pointer is
    moved over the window and the page tells where it saw it (the window's
    own title bar and border sit between the two)."""
    inspector.evaluate(page, """(() => {
      window.__seenPointer = null;
      addEventListener("mousemove", (e) => { window.__seenPointer = [e.clientX, e.clientY]; });
    })()""")
    x, y = window.rect.x + window.rect.width // 2, window.rect.y + window.rect.height // 2
    seen = None
    for step in range(20):
        pointer_to(display, x + step, y)
        seen = inspector.evaluate(page, "window.__seenPointer")
        if seen:
            break
        time.sleep(0.1)
    if not seen:
        raise HarnessError("the page never saw the pointer")
    return x + step - seen[0], y - seen[1]


def click(display: str, origin, point) -> None:
    """A real pointer click at a page point."""
    pointer_to(display, int(origin[0] + point[0]), int(origin[1] + point[1]), "click", "1")


def open_general(check: Check, session: AppSession, name: str):
    """The main window's page, on the General page (opened by a click on its tab)."""
    server, inspector, page = session.server, session.inspector, session.page
    window = wait_for("the main window", lambda: session.x.viewable(MAIN_TITLE), START_TIMEOUT)[0]
    tab = wait_for("the General tab", lambda: centre_of(inspector, page, ".window-tab[data-page=general]"),
                   START_TIMEOUT, 0.2)
    origin = page_origin(server.display, inspector, page, window)
    click(server.display, origin, tab)
    Screenshot(server.display,
               os.path.join(session.artifacts, f"general-{name.replace(' ', '-')}-tab.ppm"))
    state = wait_for("the General page's switch", lambda: switch_state(inspector, page), WAIT, 0.1)
    check(state is not None, f"{name}: a click on the General tab opens the page")
    return origin, page, state


def window_picture(session: AppSession, xid: int, name: str) -> None:
    subprocess.run(["import", "-display", session.server.display, "-window", str(xid),
                    os.path.join(session.artifacts, f"pages-{name}.png")], check=True, timeout=30)


def page_pictures(check: Check, session: AppSession) -> None:
    """The Unlocking (recovery code shown), Agents, Windows and History (a
    card open) pages at the narrow width, in English and Chinese."""
    app = session.app
    for _ in range(3):  # a few sessions for the History page
        app.bridge("POST", "/lock", {})
        became("the lock", lambda: session.evaluate(
            'document.querySelector("[data-view=main]")?.dataset.locked') == "true", WAIT, 0.1)
        app.bridge("POST", "/unlock", {"password": "any"})
        became("the unlock", lambda: session.x.viewable(MAIN_TITLE), WAIT, 0.1)
    window = wait_for("the main window", lambda: session.x.viewable(MAIN_TITLE), WAIT)[0]
    subprocess.run(["xdotool", "windowsize", str(window.xid), str(NARROW_WIDTH), "760"],
                   env=session.x_env(), check=True, timeout=10)
    check(became("the narrow page", lambda: session.evaluate("innerWidth") == NARROW_WIDTH,
                 WAIT, 0.1), f"the main window's page is {NARROW_WIDTH} px wide")
    pointer_to(session.server.display, 0, 0)  # no tooltip of the last tab clicked

    def open_page(page_id: str) -> None:
        session.evaluate(f'document.querySelector(".window-tab[data-page={page_id}]").click()')
        session.settle(0.6)

    for language in ("en", "zh-Hans"):
        settings = session.invoke("get_snapshot")["ok"]["settings"]
        settings["language"] = language
        check("ok" in session.invoke("save_settings", {"settings": settings}),
              f"{language}: the language is saved")
        session.settle(0.5)
        open_page("unlock")
        session.evaluate("""[...document.querySelectorAll("[data-testid=recovery] button[type=submit]")]
            .forEach((b) => b.click())""")
        lines = wait_for("the recovery code", lambda: session.evaluate(CODE_LINES), WAIT, 0.1)
        check(lines == 1, f"{language}: the revealed recovery code sits on one line ({lines})")
        session.evaluate('document.querySelector("[data-testid=recovery]").scrollIntoView()')
        session.settle()
        window_picture(session, window.xid, f"unlock-{language}")
        for page_id in ("agents", "windows"):
            open_page(page_id)
            window_picture(session, window.xid, f"{page_id}-{language}")
        open_page("history")
        session.evaluate('document.querySelector("button[aria-expanded=false]")?.click()')
        session.settle()
        window_picture(session, window.xid, f"history-{language}")
    settings["language"] = "en"
    session.invoke("save_settings", {"settings": settings})


def run(check: Check, session: AppSession) -> None:
    app, server, artifacts = session.app, session.server, session.artifacts
    before = app.config()["settings"]["power"]["preventIdleSleep"]
    check(before is True, f"a new config keeps the system awake while locked ({before})")

    origin, page, state = open_general(check, session, "first run")
    check(state["checked"] == "true", f"first run: the switch shows on ({state})")
    click(server.display, origin, (state["x"], state["y"]))

    def saved_off():
        try:
            return app.config()["settings"]["power"]["preventIdleSleep"] is False
        except (OSError, ValueError, KeyError):
            return False  # being replaced

    check(became("the config file to change", saved_off, WAIT, 0.1),
          "first run: a click on the switch saves it off in the config file")
    check(became("the switch to show off",
                 lambda: (switch_state(session.inspector, page) or {}).get("checked") == "false",
                 WAIT, 0.1),
          "first run: the switch shows off")
    Screenshot(server.display, os.path.join(artifacts, "general-first-run.ppm"))
    check(app.terminate(WAIT) == 0, "first run: SIGTERM quits with 0")

    # The same home folder: the saved settings come back.
    session.launch()
    _, _, state = open_general(check, session, "restart")
    check(state["checked"] == "false", f"restart: the switch still shows off ({state})")
    Screenshot(server.display, os.path.join(artifacts, "general-restart.ppm"))
    if os.environ.get(PAGE_SHOTS) == "1":
        page_pictures(check, session)
    code = app.terminate(WAIT)
    check(code == 0, f"restart: SIGTERM quits with 0 ({code})")


def main() -> int:
    return run_session_test(__doc__, run)


if __name__ == "__main__":
    sys.exit(main())
