#!/usr/bin/env python3
"""End-to-end test of the edition's window lock in the running
hushcurtain_apex on a private Xvfb: with an ordinary X client (xterm)
running, an enabled auto-lock rule for its application covers its window
with a cover web view stacked directly above it, in the window's frame,
within the tracker's timing; the cover follows the window when a program
resizes it bigger and smaller and moves it; windows of another client named
with broken UTF-8 and with a Latin-1 title leave the cover in place and show
in the open-windows list as they read; the right password typed into the
cover page unlocks the application and the cover closes.

    window_lock_e2e_test.py --app path/to/hushcurtain_apex [--artifacts DIR]"""

from __future__ import annotations

import json
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import START_TIMEOUT, Check  # noqa: E402
from app_session import AppSession, run_session_test  # noqa: E402
from page_inspector import Inspector  # noqa: E402
from waits import HarnessError, became, wait_for  # noqa: E402
from x_session import Rect, XClient  # noqa: E402

COVER_TITLE = "Window Curtain"
TARGET_TITLE = "Covered Terminal"
PASSWORD = "cover-secret"
# One tracker pass (160 ms), the desktop feed's read and building a web view.
COVER_TIMEOUT = 5
# A cover keeps up with its window within a tracker pass and the feed's read.
FOLLOW_TIMEOUT = 1.0
REPLACED = "\ufffd"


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


def open_windows(session: AppSession) -> list:
    return session.rpc("apex.get_services_snapshot").get("ok", {}).get("openWindows", [])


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


def cover_follows(check: Check, session: AppSession, target_xid: int) -> None:
    """A program resizes and moves the window; each time the cover is back
    on its whole frame within FOLLOW_TIMEOUT."""
    x = session.x
    for what, words in (("resized bigger", ["windowsize", str(target_xid), "796", "498"]),
                        ("resized smaller", ["windowsize", str(target_xid), "420", "260"]),
                        ("moved", ["windowmove", str(target_xid), "90", "110"])):
        before = x.viewable(TARGET_TITLE)[0].rect
        subprocess.run(["xdotool"] + words, env=session.x_env(), check=True, timeout=10)
        changed = became(f"the window to be {what}",
                         lambda: x.viewable(TARGET_TITLE)[0].rect != before, 5, 0.01)
        started = time.monotonic()
        followed = became(f"the cover to follow the window {what}", lambda: covers_frame(
            x.viewable(COVER_TITLE), x.viewable(TARGET_TITLE)), FOLLOW_TIMEOUT, 0.02)
        took = time.monotonic() - started
        check(changed and followed,
              f"{what}: the cover is on the window's whole frame within {FOLLOW_TIMEOUT} s "
              f"({took:.2f} s; {x.viewable(COVER_TITLE)} over {x.viewable(TARGET_TITLE)})")


def odd_names_cover_nothing(check: Check, session: AppSession) -> list[int]:
    """Another client's windows named with broken UTF-8 and in Latin-1 keep
    the cover and show in the open-windows list as they read."""
    x = session.x
    broken = x.open_window(Rect(900, 40, 300, 200), {
        "_NET_WM_NAME": ("UTF8_STRING", b"Broken \xe2\x82 title"),
        "WM_CLASS": ("STRING", b"odd\0Odd\0")}, pid=os.getpid())
    latin1 = x.open_window(Rect(900, 300, 300, 200), {
        "WM_NAME": ("STRING", b"Caf\xe9"),
        "WM_CLASS": ("STRING", b"cafe\0Cafe\0")}, pid=os.getpid())
    listed = wait_for("the oddly named windows among the open windows", lambda: (
        lambda ws: ws if {broken, latin1} <= {w["windowId"] for w in ws} else None)(
            open_windows(session)), START_TIMEOUT, 0.2)
    titles = {w["windowId"]: w["title"] for w in listed}
    check(titles[latin1] == "Caf\u00e9", f"the Latin-1 title reads \"Café\" ({titles[latin1]!r})")
    check(titles[broken] == f"Broken {REPLACED}{REPLACED} title",
          f"the broken UTF-8 title reads with U+FFFD in place ({titles[broken]!r})")
    time.sleep(1.0)  # a few tracker passes over the odd names
    check(covers_frame(x.viewable(COVER_TITLE), x.viewable(TARGET_TITLE)),
          "the cover stays on its window while the oddly named windows are open")

    session.evaluate("document.querySelector('.window-tab[data-page=windows]')?.click()")
    shown = became("the Windows page to list \"Café\"", lambda: session.evaluate(
        """(() => {
          const list = document.querySelector('[data-testid=windows-open]');
          const closed = list?.querySelector('button[aria-expanded=false]');
          if (closed) closed.click();
          return !!list && list.innerText.includes("Caf\\u00e9");
        })()"""), START_TIMEOUT, 0.2)
    session.evaluate(f"""document.querySelector('[data-testid=open-window-{latin1}]')
        ?.scrollIntoView({{block: "center"}})""")
    session.settle()
    session.screenshot("windows-page.ppm")
    check(shown, "the Windows page's open windows list \"Café\"")
    return [broken, latin1]


def unlock(check: Check, session: AppSession, rule_id: str) -> None:
    x, inspector = session.x, session.inspector
    shield = wait_for("the cover page in the inspector", lambda: cover_page(inspector),
                      START_TIMEOUT, 0.2)
    check(f"targetKey={rule_id}" in shield.url, f"the cover page names the rule ({shield.url})")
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
    rule = (session.rpc("apex.get_services_snapshot").get("ok", {}).get("autoAppRules")
            or [{}])[0]
    check(rule.get("isLocked") is False and rule.get("enabled") is True,
          f"the rule is unlocked and still on ({rule})")
    check(bool(x.viewable(TARGET_TITLE)), "the xterm window is still there")


def body(check: Check, session: AppSession) -> None:
    x = session.x
    reply = session.invoke("update_password", {"currentPassword": "", "newPassword": PASSWORD})
    check("ok" in reply, f"the main window set the password ({reply.get('error')})")

    xterm = subprocess.Popen(["xterm", "-geometry", "70x20+320+180", "-T", TARGET_TITLE,
                              "-e", "sleep", "600"], env=session.x_env(),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        target = wait_for("the xterm window", lambda: x.viewable(TARGET_TITLE), START_TIMEOUT)[0]
        wait_for("the xterm among the open windows", lambda: any(
            w["bundleId"] == "XTerm" for w in open_windows(session)), START_TIMEOUT, 0.2)
        snapshot = session.rpc("apex.get_services_snapshot")["ok"]
        check(any(a["bundleId"] == "XTerm" for a in snapshot["runningApps"]),
              "the services list xterm among the running applications")

        started = time.monotonic()
        reply = session.rpc("apex.toggle_auto_lock_app",
                            {"bundleId": "XTerm", "appName": "XTerm", "enabled": True})
        rules = reply.get("ok", {}).get("autoAppRules", [])
        check(len(rules) == 1 and rules[0]["isLocked"] is True,
              f"a rule for xterm is made and locked at once ({rules})")
        covers = wait_for("the cover", lambda: x.viewable(COVER_TITLE), COVER_TIMEOUT, 0.02)
        took = time.monotonic() - started
        check(len(covers) == 1, f"one cover opened, {took:.2f} s after the rule ({covers})")
        cover = covers[0]
        check(became("the cover to sit on the window", lambda: covers_frame(
                         x.viewable(COVER_TITLE), x.viewable(TARGET_TITLE)), COVER_TIMEOUT),
              f"the cover has the window's frame ({x.viewable(COVER_TITLE)} over {target})")
        check(stack_index(x, cover.xid) == stack_index(x, target.xid) + 1,
              "the cover is stacked directly above the window")

        cover_follows(check, session, target.xid)
        for xid in odd_names_cover_nothing(check, session):
            x.destroy_window(xid)
        if rules:
            unlock(check, session, rules[0]["id"])
    finally:
        xterm.kill()
        xterm.wait()


def main() -> int:
    return run_session_test(__doc__, body)


if __name__ == "__main__":
    sys.exit(main())
