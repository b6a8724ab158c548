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
import traceback

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_e2e_test import ROOT_COLOUR, Check, run_script_test, shields_cover  # noqa: E402
from app_process import MAIN_TITLE, App  # noqa: E402
from page_inspector import Inspector  # noqa: E402
from waits import HarnessError, became, wait_for  # noqa: E402
from x_session import Screenshot, XClient, XServer, count_colour  # noqa: E402

START_TIMEOUT = 30
WAIT = 15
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


def run(app_binary: str, artifacts: str) -> int:
    check = Check()
    server = XServer(1280, 800, artifacts)
    x = app = inspector = None
    try:
        x = XClient(server.display)
        x.paint_root(ROOT_COLOUR)
        monitors = x.monitors()
        app = App(app_binary, server.display, artifacts)
        app.start()
        app.wait_for_bridge(START_TIMEOUT)
        wait_for("the main window", lambda: x.viewable(MAIN_TITLE), START_TIMEOUT)
        inspector = Inspector(app.inspector_port)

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
    except (HarnessError, OSError, ValueError, KeyError, TypeError) as error:
        traceback.print_exc()
        check(False, f"the run stopped early: {error}")
    finally:
        if inspector is not None:
            inspector.close()
        if app is not None:
            app.kill()
        if x is not None:
            x.close()
        server.stop()
    return check.summary(artifacts)


def main() -> int:
    return run_script_test(__doc__, run, "hushcurtain-scene-e2e-")


if __name__ == "__main__":
    sys.exit(main())
