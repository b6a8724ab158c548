#!/usr/bin/env python3
"""End-to-end test of the main window's overlay title bar: the page fills
the window up to its top edge, the three window buttons float over its
top-left corner at the configured place, a press-and-drag on the page's drag
region moves the window (elsewhere it does not), its corner resizes it, and
the close button hides the window while the app keeps running. Minimising and maximising need a
window manager, which this X server does not have.

    window_bar_e2e_test.py --app path/to/hushcurtain_apex [--artifacts DIR]"""

from __future__ import annotations

import json
import os
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import WAIT, Check  # noqa: E402
from app_process import MAIN_TITLE  # noqa: E402
from app_session import AppSession, run_session_test  # noqa: E402
from waits import became  # noqa: E402
from x_session import Rect, count_colour  # noqa: E402

CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "config", "app.json")
DRAG = "data-drag-region"
CONTROLS = ("button,a[href],input,select,textarea,label,summary,[contenteditable],[role=button],"
            "[role=tab],[role=link],[role=checkbox],[role=switch],[role=slider],"
            f"[{DRAG}=false]")
BUTTON_SIZE, BUTTON_PITCH = 12, 20  # a macOS window's buttons: 12 px, centres 20 px apart
PAINT = (20, 120, 200)  # what the page paints over its top while the test looks
# (red, green, blue) bounds of each button's colour at its left edge, where
# no glyph is drawn: close red, minimise yellow, maximise green.
BUTTON_COLOURS = {"close": lambda r, g, b: r > 200 and g < 140 and b < 140,
                  "minimise": lambda r, g, b: r > 200 and g > 150 and b < 110,
                  "maximise": lambda r, g, b: r < 120 and g > 160 and b < 120}

# The page's drag region (the window bar's, or one the test adds to a page
# that has none yet) and a point in it that is on no control.
FIND_REGION = """(() => {
  let region = document.querySelector("[%(drag)s]:not([%(drag)s=false])");
  let added = false;
  if (!region) {
    region = document.createElement("div");
    region.setAttribute("%(drag)s", "");
    region.textContent = "Test window bar";
    Object.assign(region.style, {position: "fixed", top: "0", left: "0", right: "0",
      height: "48px", paddingLeft: "92px", display: "flex", alignItems: "center",
      background: "#eef1f5", borderBottom: "1px solid #d0d4da", zIndex: "2147483000",
      font: "13px sans-serif", userSelect: "none"});
    document.body.appendChild(region);
    added = true;
  }
  const r = region.getBoundingClientRect();
  for (let x = Math.max(r.left, 100) + 4; x < r.right - 8; x += 6) {
    for (const y of [r.top + r.height / 2, r.top + 8, r.bottom - 8]) {
      const hit = document.elementFromPoint(x, y);
      if (hit && hit.closest("[%(drag)s]") && !hit.closest(%(controls)s)) {
        return {x: Math.round(x), y: Math.round(y), added,
                viewport: [innerWidth, innerHeight]};
      }
    }
  }
  return {x: null, added, viewport: [innerWidth, innerHeight]};
})()""" % {"drag": DRAG, "controls": json.dumps(CONTROLS)}

# A point of the page outside every drag region and control.
FIND_OUTSIDE = """(() => {
  for (let y = innerHeight - 40; y > 120; y -= 17) {
    for (let x = innerWidth / 2; x < innerWidth - 20; x += 23) {
      const hit = document.elementFromPoint(x, y);
      if (hit && !hit.closest("[%(drag)s]") && !hit.closest(%(controls)s)) {
        return {x: Math.round(x), y: Math.round(y)};
      }
    }
  }
  return null;
})()""" % {"drag": DRAG, "controls": json.dumps(CONTROLS)}

PAINT_TOP = """(() => {
  const cover = document.createElement("div");
  cover.id = "e2e-top-paint";
  Object.assign(cover.style, {position: "fixed", top: "0", left: "0", right: "0", height: "40px",
    background: "rgb(%d, %d, %d)", zIndex: "2147483647", pointerEvents: "none"});
  document.body.appendChild(cover);
  return true;
})()""" % PAINT


def configured_buttons() -> list[tuple[str, Rect]]:
    """The three buttons' squares in the window, from the app's configuration:
    the close button's left edge at x, the row's centre line at y."""
    with open(CONFIG) as f:
        main = next(w for w in json.load(f)["app"]["windows"] if w["label"] == "main")
    place = main["trafficLightPosition"]
    top = round(place["y"]) - BUTTON_SIZE // 2
    return [(name, Rect(round(place["x"]) + i * BUTTON_PITCH, top, BUTTON_SIZE, BUTTON_SIZE))
            for i, name in enumerate(("close", "minimise", "maximise"))]


def pixel(shot, x: int, y: int) -> tuple[int, int, int]:
    at = (y * shot.width + x) * 3
    return tuple(shot.pixels[at:at + 3])


def save_png(shot_path: str, area: Rect, png_path: str) -> None:
    subprocess.run(["convert", shot_path, "-crop", f"{area.width}x{area.height}+{area.x}+{area.y}",
                    "+repage", png_path], check=False, timeout=30)


def check_top_edge(check: Check, session: AppSession, window: Rect, viewport) -> None:
    check(viewport == [window.width, window.height],
          f"the page fills the window ({viewport} in {window.width}x{window.height})")
    session.evaluate(PAINT_TOP)
    buttons = configured_buttons()
    others = -1

    def painted():
        nonlocal others, shot
        shot = session.screenshot("window-top.ppm")
        top = shot.region(Rect(window.x, window.y, window.width, 40))
        unpainted_top = window.width * 40 - count_colour(top, PAINT)
        unpainted_buttons = sum(
            b.width * b.height - count_colour(
                shot.region(Rect(window.x + b.x, window.y + b.y, b.width, b.height)), PAINT)
            for _, b in buttons)
        others = unpainted_top - unpainted_buttons
        return others == 0

    shot = None
    became("the page's paint over the top edge", painted, WAIT, 0.2)
    check(others == 0, f"the window's top 40 px show the page but for the three buttons "
          f"({others} other pixels)")
    for name, square in buttons:
        colour = pixel(shot, window.x + square.x + 2, window.y + square.y + square.height // 2)
        check(BUTTON_COLOURS[name](*colour),
              f"the {name} button is drawn at {square.x},{square.y} ({colour})")
    session.evaluate('document.getElementById("e2e-top-paint").remove()')
    # The page's own bar again before anyone looks at the window.
    became("the page's own top edge again", lambda: count_colour(session.screenshot(
        "window-top.ppm").region(Rect(window.x, window.y, window.width, 40)), PAINT) == 0, WAIT,
           0.2)


def check_dragging(check: Check, session: AppSession, point: dict) -> None:
    def drag(x: int, y: int):
        before = session.main_rect()
        sx, sy = before.x + x, before.y + y
        session.pointer(f"mousemove {sx} {sy}", "mousedown 1", f"mousemove {sx + 4} {sy + 2}",
                        "sleep 0.3", f"mousemove {sx + 64} {sy + 42}",
                        f"mousemove {sx + 124} {sy + 82}", "sleep 0.3", "mouseup 1")
        session.settle()
        return before, session.main_rect()

    before, after = drag(point["x"], point["y"])
    moved = (after.x - before.x, after.y - before.y) if after else None
    check(moved is not None and 60 <= moved[0] <= 124 and 40 <= moved[1] <= 82,
          f"a press-and-drag on the drag region moves the window ({moved})")
    outside = session.evaluate(FIND_OUTSIDE)
    if check(outside is not None, "the page has a place outside its drag region"):
        before, after = drag(outside["x"], outside["y"])
        check(after == before, f"a drag elsewhere on the page leaves the window ({before} {after})")


def check_resizing(check: Check, session: AppSession) -> None:
    before = session.main_rect()
    sx, sy = before.x + before.width - 3, before.y + before.height - 3
    session.pointer(f"mousemove {sx} {sy}", "mousedown 1", f"mousemove {sx + 30} {sy + 20}",
                    f"mousemove {sx + 60} {sy + 40}", "sleep 0.3", "mouseup 1")
    session.settle()
    after = session.main_rect()
    grown = (after.width - before.width, after.height - before.height) if after else None
    check(grown is not None and 30 <= grown[0] <= 60 and 20 <= grown[1] <= 40
          and (after.x, after.y) == (before.x, before.y),
          f"pulling the bottom-right corner resizes the window ({grown})")


def check_close_button(check: Check, session: AppSession, window: Rect) -> None:
    close = configured_buttons()[0][1]
    cx, cy = window.x + close.x + close.width // 2, window.y + close.y + close.height // 2
    session.pointer(f"mousemove {cx} {cy}", "click 1")
    check(became("the main window to hide", lambda: not session.x.viewable(MAIN_TITLE), WAIT),
          "the close button hides the main window")
    status = session.app.bridge("GET", "/status")
    check(session.app.process.poll() is None and status.status == 200,
          "the app keeps running after the close button")


def check_session(check: Check, session: AppSession) -> None:
    region = session.evaluate(FIND_REGION)
    if region["added"]:
        print("     the page has no drag region yet: the test adds one")
    window = session.main_rect()
    check_top_edge(check, session, window, region["viewport"])
    session.screenshot("window-bar.ppm")
    save_png(os.path.join(session.artifacts, "window-bar.ppm"), window,
             os.path.join(session.artifacts, "window-bar.png"))
    check_resizing(check, session)
    if check(region["x"] is not None, f"the drag region has a free point ({region})"):
        check_dragging(check, session, region)
    check_close_button(check, session, session.main_rect())


if __name__ == "__main__":
    sys.exit(run_session_test(__doc__, check_session))
