#!/usr/bin/env python3
"""End-to-end check of the cover scenes in WebKitGTK: on a private Xvfb,
lock hushcurtain_apex through its bridge and check that the shield draws the
default scene with WebGL2: the shield page has a WebGL2 context and a scene
canvas, and the screen under the shield is neither one colour nor the
scene's fallback colour. Unlocks and quits at the end.

    scene_e2e_test.py --app path/to/hushcurtain_apex [--artifacts DIR]"""

from __future__ import annotations

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_process import MAIN_TITLE  # noqa: E402
from app_session import AppSession, run_session_test, shields_cover  # noqa: E402
from checks import WAIT, Check  # noqa: E402
from waits import HarnessError, became, wait_for  # noqa: E402
from x_session import Screenshot, count_colour  # noqa: E402

# The first colour of the default scene's default palette: what its canvas
# shows when the scene cannot start.
FALLBACK_COLOUR = (0x05, 0x08, 0x0F)
SHIELD_STATE = """(() => {
  const probe = document.createElement("canvas").getContext("webgl2");
  const info = probe && probe.getExtension("WEBGL_debug_renderer_info");
  const canvas = document.querySelector("canvas[data-scene]");
  return {
    webgl2: probe !== null,
    renderer: probe ? String(probe.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : probe.RENDERER)) : null,
    mode: document.querySelector("[data-cover-mode]")?.dataset.coverMode ?? null,
    scene: canvas?.dataset.scene ?? null,
    canvas: canvas ? [canvas.width, canvas.height] : null,
  };
})()"""


def distinct_colours(rgb: bytes, step: int = 97) -> int:
    return len({rgb[i:i + 3] for i in range(0, len(rgb) - 2, 3 * step)})


def run(check: Check, session: AppSession) -> None:
    app, x, inspector, server = session.app, session.x, session.inspector, session.server
    artifacts = session.artifacts
    monitors = x.monitors()

    reply = app.bridge("POST", "/lock", {})
    check(reply.status == 200, f"POST /lock answers 200 ({reply.status} {reply.body})")
    wait_for("one shield per monitor", lambda: shields_cover(x, monitors), WAIT)

    def shield_state():
        for target in inspector.targets():
            if "view=shield" in target.url:
                try:
                    state = inspector.evaluate(target, SHIELD_STATE)
                except HarnessError:
                    return None
                return state if state.get("mode") else None
        return None

    state = wait_for("the shield page to draw its cover", shield_state, WAIT, 0.2)
    print(f"     shield: {state}")
    check(state["webgl2"] is True, f"WebKitGTK gives the shield a WebGL2 context ({state['renderer']})")
    check(state["mode"] == "shader_aurora" and state["scene"] == "shader_aurora",
          f"the shield draws the default scene ({state['mode']}, {state['scene']})")

    # The first frames take a while where WebGL is drawn in software on a
    # busy machine: wait for a picture that is the scene's, then judge it.
    area = monitors[0]
    total = max(area.width * area.height, 1)
    locked_path = os.path.join(artifacts, "scene-locked.ppm")

    def scene_picture():
        shot = Screenshot(server.display, locked_path).region(area)
        drawn = distinct_colours(shot) > 40 and count_colour(shot, FALLBACK_COLOUR) < total // 2
        return shot if drawn else None

    try:
        pixels = wait_for("the scene's first frames", scene_picture, WAIT, 0.5)
    except HarnessError:
        pixels = Screenshot(server.display, locked_path).region(area)  # judged below
    fallback = count_colour(pixels, FALLBACK_COLOUR)
    colours = distinct_colours(pixels)
    check(colours > 40, f"the shield's picture is not one colour ({colours} colours in a sample)")
    check(fallback < total // 2,
          f"the shield's picture is not the fallback colour ({fallback}/{total} pixels)")
    # A loaded machine renders WebGL slowly in software: give it a few frames.
    later_path = os.path.join(artifacts, "scene-later.ppm")
    check(became("the next frame", lambda: Screenshot(server.display, later_path)
                 .region(area) != pixels, WAIT, 0.3), "the scene moves")

    reply = app.bridge("POST", "/unlock", {"password": "anything"})
    check(reply.status == 200, f"POST /unlock answers 200 ({reply.status})")
    check(became("the main window", lambda: x.viewable(MAIN_TITLE), WAIT), "the main window is back")
    check(app.terminate(WAIT) == 0, "SIGTERM quits with 0")


def main() -> int:
    return run_session_test(__doc__, run)


if __name__ == "__main__":
    sys.exit(main())
