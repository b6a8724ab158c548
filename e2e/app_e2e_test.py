#!/usr/bin/env python3
"""End-to-end test of hushcurtain_apex on a private Xvfb with no window
manager: start with a temporary home folder, find the bridge through its
discovery file, check the main window's embedded page (an IPC round trip and
snapshot events), lock through the bridge and check that one shield per
monitor covers the screen, unlock by recovery code and by password, see the
main window come back (its live cover draws nothing while the shields cover
it or it is closed), launch a second time (it activates the first and ends
with 0), then quit with SIGTERM.

    app_e2e_test.py --app path/to/hushcurtain_apex [--artifacts DIR]

Screenshots and the app's log stay in the artifacts folder (default: a new
temporary one) for a look after a failure."""

from __future__ import annotations

import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_process import MAIN_TITLE, SHIELD_TITLE, App, alive, descendants, process_name  # noqa: E402
from app_session import SHIELD_HW_ID, AppSession, run_session_test, shields_cover  # noqa: E402
from checks import ROOT_COLOUR, START_TIMEOUT, WAIT, Check  # noqa: E402
from page_inspector import Inspector  # noqa: E402
from waits import HarnessError, became, wait_for  # noqa: E402
from x_session import Screenshot, XClient, XServer, count_changed, count_colour  # noqa: E402

# How the page's font families draw in WebKitGTK: the width and ascent of a
# few glyphs, for text outside the main window (tray, shields, pop-ups) and
# for code, next to the main window's text and the plain monospace face.
# Fontconfig's stand-ins for Arial and Courier New draw narrower or lower.
FONT_FACES = """(() => {
  const ctx = document.createElement("canvas").getContext("2d");
  const face = (family) => {
    ctx.font = `40px ${family}`;
    const m = ctx.measureText("xHgi");
    return [Math.round(m.width), Math.round(m.actualBoundingBoxAscent)];
  };
  const familyOf = (tag, parent) => {
    const e = parent.appendChild(document.createElement(tag));
    const family = getComputedStyle(e).fontFamily;
    e.remove();
    return family;
  };
  const main = document.querySelector("[data-view=main]");
  return {outside: face(familyOf("div", document.body)), main: face(familyOf("div", main)),
          code: face(familyOf("code", main)), monospace: face("monospace")};
})()"""


# The main page's animation frames (the Lock Screen page's hero cover draws on
# them), counted from the first call on, and what the backend tells the page
# of its window.
FRAMES = """(() => {
  if (window.__framesSeen === undefined) {
    window.__framesSeen = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((time) => {
      window.__framesSeen++;
      callback(time);
    });
  }
  return {frames: window.__framesSeen, visibility: window.__DESKAPP__?.visibility ?? null,
          hero: document.querySelector(".lock-hero canvas[data-scene]") !== null};
})()"""


def hero_frames(inspector: Inspector, page, seconds: float = 1.0) -> dict:
    """How many frames the main page drew in `seconds`, with its visibility."""
    first = inspector.evaluate(page, FRAMES)
    time.sleep(seconds)
    last = inspector.evaluate(page, FRAMES)
    return dict(last, drawn=last["frames"] - first["frames"])


def hero_rests(check: Check, inspector: Inspector, page, name: str, visibility: str) -> None:
    """While nobody can see the main window its live cover draws nothing."""
    became(f"the main page to hear it is {visibility}", lambda: inspector.evaluate(
        page, FRAMES)["visibility"] == visibility, WAIT, 0.1)
    state = hero_frames(inspector, page)
    check(state["visibility"] == visibility and state["drawn"] == 0,
          f"{name}: the main page is told it is {visibility} and draws no frame ({state})")


def hero_draws(check: Check, inspector: Inspector, page, name: str) -> None:
    state = hero_frames(inspector, page)
    if state["drawn"] == 0:  # the first frame after a show may take a moment
        state = hero_frames(inspector, page)
    check(state["hero"] and state["visibility"] == "visible" and state["drawn"] > 0,
          f"{name}: the Lock Screen page's live cover draws while the window is seen ({state})")


def page_state(inspector: Inspector, target) -> dict:
    return inspector.evaluate(target, """(() => {
      const main = document.querySelector("[data-view=main]");
      return {
        href: location.href,
        secure: window.isSecureContext,
        bridge: typeof window.__DESKAPP__?.invoke,
        label: window.__DESKAPP__?.label,
        locked: main ? main.dataset.locked : null,
      };
    })()""")


def wait_page_locked(inspector: Inspector, target, value: str) -> bool:
    return became(f"the main page to show locked={value}",
                  lambda: page_state(inspector, target)["locked"] == value, WAIT, 0.1)


def lock_and_check(check: Check, app: App, x: XClient, inspector: Inspector, page, monitors,
                   server: XServer, artifacts: str, name: str, main_visible: bool) -> None:
    main = x.viewable(MAIN_TITLE)
    before = settled_screenshot(server, main[0].rect if main else None,
                                os.path.join(artifacts, f"{name}-before.ppm"))

    reply = app.bridge("POST", "/lock", {})
    check(reply.status == 200 and reply.body == {"locked": True, "ok": True},
          f"{name}: POST /lock answers 200 locked ({reply.status} {reply.body})")
    try:
        shields = wait_for("one shield per monitor", lambda: shields_cover(x, monitors), WAIT)
    except HarnessError as error:
        shields = []
        print(f"     {error}; windows: {x.top_windows()}")
    check(len(shields) == len(monitors) > 0,
          f"{name}: one \"{SHIELD_TITLE}\" window per monitor ({len(monitors)}), each the "
          "monitor's size")
    shield_ids = {s.xid for s in shields}
    stack = [w for w in x.top_windows() if w.viewable]  # bottom first
    lowest_shield = min((i for i, w in enumerate(stack) if w.xid in shield_ids), default=-1)
    others_above = [w for w in stack[lowest_shield + 1:] if w.xid not in shield_ids]
    check(bool(shields) and not others_above,
          f"{name}: the shields are above every other window ({others_above})")

    # The input tap runs (XInput 2 on Xvfb): the shields are passive and
    # take no keyboard focus; synthetic input reaches what lies beneath.
    time.sleep(0.3)
    focused = x.focused_top_window()
    check(focused not in shield_ids,
          f"{name}: no shield takes the keyboard focus ({focused}; shields {sorted(shield_ids)})")

    status = app.bridge("GET", "/status").body
    lock_state = status.get("lockState", {})
    hardware_ids = sorted(d["hardwareId"] for d in status.get("displays", []))
    check(lock_state.get("isLocked") is True and sorted(lock_state.get("lockedScreenIds", []))
          == hardware_ids, f"{name}: GET /status reports every display locked")

    # Each shield's page is the embedded one, rendering its own display.
    seen = {}

    def shield_pages():
        seen.clear()
        for target in inspector.targets():
            if "view=shield" in target.url:
                try:
                    seen[target.url] = inspector.evaluate(target, SHIELD_HW_ID)
                except HarnessError:
                    seen[target.url] = None  # still loading, or going
        return sorted(v for v in seen.values() if v) == hardware_ids

    became("the shield pages", shield_pages, WAIT, 0.2)
    check(shield_pages(), f"{name}: every shield page renders its display ({seen})")

    # The screen, as a person would see it: no root left anywhere on a
    # monitor, and the main window's place now shows something else.
    shot, uncovered = locked_screenshot(server, monitors,
                                        os.path.join(artifacts, f"{name}-locked.ppm"))
    check(uncovered == 0, f"{name}: no uncovered pixel on any monitor ({uncovered})")
    if main_visible and main:
        area = main[0].rect
        total = max(area.width * area.height, 1)
        # A shield is mapped before its page first paints; give it a moment.
        deadline = time.monotonic() + 5
        changed = count_changed(before.region(area), shot.region(area))
        while changed <= total // 2 and time.monotonic() < deadline:
            time.sleep(0.2)
            shot = Screenshot(server.display, os.path.join(artifacts, f"{name}-locked.ppm"))
            changed = count_changed(before.region(area), shot.region(area))
        # The shield's content is its own; the main window's light page must
        # be gone from most of its place.
        check(changed > total // 2,
              f"{name}: the main window is hidden under the shield ({changed}/{total} changed)")

    check(wait_page_locked(inspector, page, "true"),
          f"{name}: the main page received the locked snapshot event")


def settled_screenshot(server: XServer, area, path: str, timeout: float = 5):
    """A screenshot once `area` looks the same in two shots in a row: the main
    window has painted its page (or `timeout` seconds have passed)."""
    deadline = time.monotonic() + timeout
    shot = Screenshot(server.display, path)
    while area is not None and time.monotonic() < deadline:
        time.sleep(0.25)
        previous, shot = shot, Screenshot(server.display, path)
        if count_changed(previous.region(area), shot.region(area)) == 0:
            break
    return shot


def locked_screenshot(server: XServer, monitors, path: str, timeout: float = 5):
    """A screenshot and its count of root-coloured pixels on the monitors. A
    shield is mapped before its page first paints, so this tries again for a
    moment while the root still shows."""
    deadline = time.monotonic() + timeout
    while True:
        shot = Screenshot(server.display, path)
        uncovered = sum(count_colour(shot.region(m), ROOT_COLOUR) for m in monitors)
        if uncovered == 0 or time.monotonic() >= deadline:
            return shot, uncovered
        time.sleep(0.2)


def unlocked_and_main_shown(check: Check, app: App, x: XClient, inspector: Inspector, page,
                            name: str) -> None:
    check(became("the shields to go", lambda: not x.viewable(SHIELD_TITLE), WAIT),
          f"{name}: no shield window is left")
    check(became("the main window", lambda: x.viewable(MAIN_TITLE), WAIT),
          f"{name}: the main window is shown")
    check(app.bridge("GET", "/status").body.get("lockState", {}).get("isLocked") is False,
          f"{name}: GET /status reports unlocked")
    check(wait_page_locked(inspector, page, "false"),
          f"{name}: the main page received the unlocked snapshot event")


def hide_main(check: Check, x: XClient, what: str) -> None:
    main = x.viewable(MAIN_TITLE)
    if not check(len(main) == 1, f"{what}: one main window to close"):
        return
    x.request_close(main[0].xid)
    check(became("the main window to hide", lambda: not x.is_viewable(main[0].xid), WAIT),
          f"{what}: closing the main window hides it")


def run(check: Check, session: AppSession) -> None:
    app, x, inspector, page = session.app, session.x, session.inspector, session.page
    server, artifacts = session.server, session.artifacts
    monitors = x.monitors()
    check(len(monitors) >= 1, f"the X server has monitors ({monitors})")

    record = session.bridge_record
    check(record["appId"] == "hushcurtain-apex" and len(record["token"]) == 32,
          f"the discovery file names the edition and a token (port {record['port']})")
    check(app.bridge("GET", "/status", token="wrong").status == 401,
          "the bridge refuses a wrong token")

    state = wait_for("the main page to render", lambda: (
        lambda s: s if s["locked"] is not None else None)(page_state(inspector, page)),
        START_TIMEOUT, 0.2)
    check(state["href"].startswith("deskapp://") and state["secure"] is True,
          f"the main window shows the embedded page in a secure context ({state['href']})")
    check(state["bridge"] == "function" and state["label"] == "main",
          "the page has the desktop bridge, labelled main")
    check(state["locked"] == "false", f"the page rendered the first snapshot: unlocked ({state})")
    faces = inspector.evaluate(page, FONT_FACES)
    check(faces["outside"] == faces["main"] and faces["code"] == faces["monospace"],
          f"text outside the main window and code draw in the main window's faces ({faces})")
    snapshot = inspector.evaluate(page, """window.__DESKAPP__.invoke("get_snapshot")
        .then((s) => ({locked: s.lockState.isLocked, port: s.capabilities.bridgePort,
                       displays: s.displays.map((d) => d.hardwareId).sort()}))""")
    status = app.bridge("GET", "/status").body
    check(snapshot == {"locked": False, "port": app.port,
                       "displays": sorted(d["hardwareId"] for d in status["displays"])},
          f"get_snapshot from the page answers the engine's state ({snapshot})")

    # 1. Locked with the main window in view; unlocked by recovery code.
    hero_draws(check, inspector, page, "before lock 1")
    lock_and_check(check, app, x, inspector, page, monitors, server, artifacts, "lock 1",
                   main_visible=True)
    hero_rests(check, inspector, page, "lock 1", "covered")
    code = app.config().get("emergencyRecoveryCode", "")
    reply = app.bridge("POST", "/emergency-unlock", {"recoveryCode": code.lower()})
    check(reply.status == 200 and reply.body == {"ok": True, "unlocked": True},
          f"lock 1: POST /emergency-unlock answers 200 ({reply.status} {reply.body})")
    unlocked_and_main_shown(check, app, x, inspector, page, "lock 1")
    hero_draws(check, inspector, page, "after lock 1")

    # 2. Locked with the main window closed; the unlock brings it back.
    # No password is set, so any password unlocks.
    hide_main(check, x, "lock 2")
    hero_rests(check, inspector, page, "closed main window", "hidden")
    lock_and_check(check, app, x, inspector, page, monitors, server, artifacts, "lock 2",
                   main_visible=False)
    wrong = app.bridge("POST", "/emergency-unlock", {"recoveryCode": "AAAA-BBBB-CCCC-DDDD"})
    check(wrong.status == 403 and bool(x.viewable(SHIELD_TITLE)),
          "lock 2: a wrong recovery code is refused and the shields stay")
    reply = app.bridge("POST", "/unlock", {"password": "anything"})
    check(reply.status == 200 and reply.body == {"ok": True, "unlocked": True},
          f"lock 2: POST /unlock answers 200 ({reply.status} {reply.body})")
    unlocked_and_main_shown(check, app, x, inspector, page, "lock 2")
    hero_draws(check, inspector, page, "after lock 2")

    # 3. A second launch shows the running instance and ends quietly.
    hide_main(check, x, "second launch")
    status_code = app.launch_again(WAIT)
    check(status_code == 0, f"a second launch ends with 0 ({status_code})")
    check(became("the main window", lambda: x.viewable(MAIN_TITLE), WAIT),
          "the second launch showed the running instance's main window")
    check(app.process.poll() is None and app.wait_for_bridge(1)["pid"] == app.process.pid,
          "the first instance still runs and still owns the bridge")

    # 4. SIGTERM while locked quits the way the tray's Quit does: the
    # lock ends (the history says so), then the process.
    reply = app.bridge("POST", "/lock", {})
    check(reply.status == 200 and became("the shields", lambda: shields_cover(x, monitors),
                                         WAIT), "quit: locked again")
    children = descendants(app.process.pid)
    check(any(process_name(c).startswith("WebKit") for c in children),
          "WebKit's processes run under the app")
    code = app.terminate(WAIT)
    check(code == 0, f"SIGTERM quits with 0 ({code})")
    left = [n for n in os.listdir(app.runtime_dir) if n.startswith("deskapp-tray-")]
    check(not left, f"the tray icon's folder went with the app ({left})")
    check(became("the app's processes to end", lambda: not [c for c in children if alive(c)],
                 WAIT), "every process the app started has ended")
    history = app.history()
    ends = [e["detail"]["params"]["method"]["key"] for e in history[0]["events"]
            if e["kind"] == "unlocked"] if history else []
    check(len(history) == 3 and ends == ["backend:method.appQuit"],
          f"quit: the history records the third session, ended by the quit ({ends})")
    windows = [w for w in x.top_windows() if w.title in (SHIELD_TITLE, MAIN_TITLE)]
    check(not windows, f"no window of the app is left ({windows})")
    with open(app.log_path, errors="replace") as f:
        fatal = [line for line in f if "fatal" in line or "CRITICAL" in line]
    check(not fatal, f"the app's log has no fatal or critical line ({fatal[:3]})")


def main() -> int:
    return run_session_test(__doc__, run)


if __name__ == "__main__":
    sys.exit(main())
