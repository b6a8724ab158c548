"""What every end-to-end test file shares: its checks and their summary,
its command line (--app, --artifacts) and the waits it is allowed."""

from __future__ import annotations

import argparse
import os
import shutil
import tempfile
import time
from typing import Callable

# The root is painted with this colour: any of it on a monitor while the
# screens are locked is a place the shields do not cover.
ROOT_COLOUR = (255, 0, 255)
START_TIMEOUT = 30
WAIT = 15


class Check:
    """Counts passed and failed checks; a failed one is reported and the run
    goes on where it can."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def __call__(self, ok: bool, what: str) -> bool:
        if ok:
            self.passed += 1
            print(f"ok   {what}")
        else:
            self.failed += 1
            print(f"FAIL {what}")
        return ok

    def summary(self, artifacts: str) -> int:
        """Prints where the artifacts are and the counts; the exit status."""
        print(f"artifacts: {artifacts}")
        print(f"{self.passed} passed, {self.failed} failed")
        return 0 if self.failed == 0 else 1


ARTIFACTS_MARK = ".hushcurtain-e2e"


def fresh_artifacts(folder: str) -> None:
    """Empties a folder that an earlier run made (it carries our mark), so
    screenshots and home folders do not pile up; any other folder is left
    as it is."""
    if os.path.exists(os.path.join(folder, ARTIFACTS_MARK)):
        shutil.rmtree(folder)
    os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, ARTIFACTS_MARK), "w").close()


def script_arguments(doc: str, prefix: str) -> tuple[str, str]:
    """The command line of a test file (--app, --artifacts): the executable's
    absolute path and an emptied artifacts folder."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    parser.add_argument("--app", required=True, help="the hushcurtain_apex executable")
    parser.add_argument("--artifacts", help="folder for screenshots and logs")
    args = parser.parse_args()
    artifacts = args.artifacts or tempfile.mkdtemp(prefix=prefix)
    fresh_artifacts(artifacts)
    return os.path.abspath(args.app), artifacts


def run_script_test(doc: str, run: Callable[[str, str], int], prefix: str) -> int:
    """A test file's main: `run(app, artifacts)` answers its exit status."""
    app, artifacts = script_arguments(doc, prefix)
    started = time.monotonic()
    code = run(app, artifacts)
    print(f"took {time.monotonic() - started:.1f} s")
    return code
