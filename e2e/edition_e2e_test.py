#!/usr/bin/env python3
"""End-to-end test of the edition's screen-lock extensions in the running
hushcurtain_apex on a private Xvfb: its first run writes the three default
extension settings into its config file, and the snapshot the main page
receives lists the edition's unlock strategies and cover provider and has
every display's cover resolved by the edition.

    edition_e2e_test.py --app path/to/hushcurtain_apex [--artifacts DIR]"""

from __future__ import annotations

import os
import sys
import traceback

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import START_TIMEOUT, Check, run_script_test  # noqa: E402
from app_session import AppSession  # noqa: E402
from waits import HarnessError, wait_for  # noqa: E402

DEFAULTS = {
    "apex.differential_curtains": {"showAgentHudOnDefault": True, "screenOverrides": {}},
    "apex.hotspot": {"enabled": False, "points": []},
    "apex.display_gate": {"boundVerificationScreenId": None, "boundVerificationScreenName": None,
                          "strictUnplugLockdown": True},
}


def run(app_binary: str, artifacts: str) -> int:
    check = Check()
    session = None
    try:
        session = AppSession(app_binary, artifacts)
        extensions = session.app.config().get("settings", {}).get("extensions")
        check(extensions == DEFAULTS,
              f"the first run wrote the three extension defaults ({extensions})")
        snapshot = wait_for("a snapshot from the page", lambda: session.evaluate(
            """window.__DESKAPP__?.invoke("get_snapshot").then((s) => ({
              plugins: s.registeredPlugins.map((p) => [p.slot, p.id, p.source]),
              displays: s.displays.map((d) => d.hardwareId).sort(),
              covers: Object.fromEntries(Object.entries(s.resolvedScreenCurtains)
                .map(([id, c]) => [id, c.resolvedBy])),
            })) ?? null"""), START_TIMEOUT, 0.2)
        strategies = [p[1] for p in snapshot["plugins"] if p[0] == "unlock_strategy"]
        providers = [p[1] for p in snapshot["plugins"] if p[0] == "curtain_content"]
        check(strategies[:3] == ["core.password_unlock", "apex.display_hardware_gate",
                                 "apex.hotspot_sequence"],
              f"the strategies are password, display gate, hotspot ({strategies})")
        check(providers == ["apex.differential_and_decoy_curtains", "core.unified_curtain_content"],
              f"the edition's provider comes before the core's ({providers})")
        check(bool(snapshot["displays"]) and sorted(snapshot["covers"]) == snapshot["displays"]
              and set(snapshot["covers"].values()) == {"apex"},
              f"every display's cover is resolved by the edition ({snapshot['covers']})")
    except (HarnessError, OSError, ValueError, KeyError, TypeError) as error:
        traceback.print_exc()
        check(False, f"the run stopped early: {error}")
    finally:
        if session is not None:
            session.close()

    return check.summary(artifacts)


def main() -> int:
    return run_script_test(__doc__, run, "hushcurtain-edition-e2e-")


if __name__ == "__main__":
    sys.exit(main())
