#!/usr/bin/env python3
"""End-to-end test of the edition's window lock in the running
hushcurtain_apex on a private Xvfb: with an ordinary X client (xterm)
running, an enabled auto-lock rule for its application covers its window
with a cover web view stacked directly above it, in the window's frame,
within the tracker's timing; the right password typed into the cover page
unlocks the application and the cover closes.

    window_lock_e2e_test.py --app path/to/hushcurtain_apex [--artifacts DIR]"""

from __future__ import annotations

import json
import os
import subprocess
import sys
import time
import traceback

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_e2e_test import Check, main_page, run_script_test  # noqa: E402
from app_process import MAIN_TITLE, App  # noqa: E402
from page_inspector import Inspector  # noqa: E402
from waits import HarnessError, became, wait_for  # noqa: E402
from x_session import XClient, XServer  # noqa: E402

START_TIMEOUT = 30
COVER_TITLE = "Window Curtain"
TARGET_TITLE = "Covered Terminal"
PASSWORD = "cover-secret"
# One tracker pass (160 ms), the desktop feed's poll and building a web view.
COVER_TIMEOUT = 5


def invoke(inspector: Inspector, page, command: str, args: dict):
    """Runs an IPC command as the page does; its reply, or {"error": ...}."""
    return inspector.evaluate(page, f"""window.__DESKAPP__.invoke({json.dumps(command)},
        {json.dumps(args)}).then((r) => ({{ok: r}}), (e) => ({{error: e}}))""")


def rpc(inspector: Inspector, page, method: str, params: dict):
    return invoke(inspector, page, "invoke_extension", {"method": method, "params": params})


def cover_page(inspector: Inspector):
    targets = [t for t in inspector.targets() if "view=app-shield" in t.url]
    return targets[0] if len(targets) == 1 else None


def covers_frame(covers, targets) -> bool:
    """The cover starts at the window's corner and spans it, its X border
    (which the listing counts, the window's own size does not) included."""
    if len(covers) != 1 or len(targets) != 1:
        return False
    c, t = covers[0].rect, targets[0].rect
    return (c.x, c.y) == (t.x, t.y) and 0 <= c.width - t.width <= 4 and 0 <= c.height - t.height <= 4


def stack_index(x: XClient, xid: int) -> int:
    for i, w in enumerate(x.top_windows()):
        if w.xid == xid:
            return i
    return -1


TYPE_PASSWORD = """(() => {
  const input = document.getElementById("window-cover-password");
  if (!input) return false;
  input.focus();
  const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  set.call(input, %s);
  input.dispatchEvent(new Event("input", {bubbles: true}));
  // Submitted after this answers: the right password closes the page.
  setTimeout(() => input.form.requestSubmit(), 50);
  return true;
})()"""


def run(app_binary: str, artifacts: str) -> int:
    check = Check()
    server = XServer(1280, 800, artifacts)
    x = None
    app = None
    inspector = None
    xterm = None
    try:
        x = XClient(server.display)
        app = App(app_binary, server.display, artifacts)
        app.start()
        app.wait_for_bridge(START_TIMEOUT)
        wait_for("the main window", lambda: x.viewable(MAIN_TITLE), START_TIMEOUT)
        inspector = Inspector(app.inspector_port)
        page = wait_for("the main page in the inspector", lambda: main_page(inspector),
                        START_TIMEOUT, 0.2)
        wait_for("the page's desktop bridge", lambda: inspector.evaluate(
            page, "typeof window.__DESKAPP__?.invoke === 'function'"), START_TIMEOUT, 0.2)
        reply = invoke(inspector, page, "update_password",
                       {"currentPassword": "", "newPassword": PASSWORD})
        check("ok" in reply, f"the main window set the password ({reply})")

        env = dict(os.environ, DISPLAY=server.display)
        xterm = subprocess.Popen(["xterm", "-geometry", "70x20+320+180", "-T", TARGET_TITLE,
                                  "-e", "sleep", "600"], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        target = wait_for("the xterm window", lambda: x.viewable(TARGET_TITLE), START_TIMEOUT)[0]
        snapshot = wait_for("the xterm among the open windows", lambda: (
            lambda r: r if any(w["bundleId"] == "XTerm" for w in r.get("ok", {}).get(
                "openWindows", [])) else None)(rpc(inspector, page, "apex.get_services_snapshot", {})),
            START_TIMEOUT, 0.2)["ok"]
        check(any(a["bundleId"] == "XTerm" for a in snapshot["runningApps"]),
              "the services list xterm among the running applications")

        started = time.monotonic()
        reply = rpc(inspector, page, "apex.toggle_auto_lock_app",
                    {"bundleId": "XTerm", "appName": "XTerm", "enabled": True})
        rules = reply.get("ok", {}).get("autoAppRules", [])
        check(len(rules) == 1 and rules[0]["isLocked"] is True,
              f"a rule for xterm is made and locked at once ({rules})")
        covers = wait_for("the cover", lambda: x.viewable(COVER_TITLE), COVER_TIMEOUT, 0.02)
        took = time.monotonic() - started
        check(len(covers) == 1, f"one cover opened, {took:.2f} s after the rule ({covers})")
        cover = covers[0]
        target = x.viewable(TARGET_TITLE)[0]
        check(became("the cover to sit on the window", lambda: covers_frame(
                         x.viewable(COVER_TITLE), x.viewable(TARGET_TITLE)), COVER_TIMEOUT),
              f"the cover has the window's frame ({x.viewable(COVER_TITLE)} over {target})")
        check(stack_index(x, cover.xid) == stack_index(x, target.xid) + 1,
              "the cover is stacked directly above the window")

        shield = wait_for("the cover page in the inspector", lambda: cover_page(inspector),
                          START_TIMEOUT, 0.2)
        check(f"targetKey={rules[0]['id']}" in shield.url if rules else False,
              f"the cover page names the rule ({shield.url})")
        wait_for("the cover's password field", lambda: inspector.evaluate(
            shield, "!!document.getElementById('window-cover-password')"), START_TIMEOUT, 0.2)
        inspector.evaluate(shield, TYPE_PASSWORD % json.dumps("wrong-one"))
        check(became("the cover to show the error", lambda: inspector.evaluate(
            shield, "document.body.innerText.length > 0 && !!document.querySelector('[data-testid=unlock-form]')"),
                     COVER_TIMEOUT) and bool(x.viewable(COVER_TITLE)),
              "a wrong password leaves the cover")
        typed = inspector.evaluate(shield, TYPE_PASSWORD % json.dumps(PASSWORD))
        check(typed is True, "the password was typed into the cover page")
        check(became("the cover to close", lambda: not x.viewable(COVER_TITLE), COVER_TIMEOUT),
              "the right password unlocks and the cover closes")
        after = rpc(inspector, page, "apex.get_services_snapshot", {}).get("ok", {})
        rule = (after.get("autoAppRules") or [{}])[0]
        check(rule.get("isLocked") is False and rule.get("enabled") is True,
              f"the rule is unlocked and still on ({rule})")
        check(bool(x.viewable(TARGET_TITLE)), "the xterm window is still there")
    except (HarnessError, OSError, ValueError, KeyError, TypeError, IndexError) as error:
        traceback.print_exc()
        check(False, f"the run stopped early: {error}")
    finally:
        if xterm is not None:
            xterm.kill()
            xterm.wait()
        if inspector is not None:
            inspector.close()
        if app is not None:
            app.kill()
        if x is not None:
            x.close()
        server.stop()

    return check.summary(artifacts)


def main() -> int:
    return run_script_test(__doc__, run, "hushcurtain-window-lock-e2e-")


if __name__ == "__main__":
    sys.exit(main())
