"""Bounded waits and the error every harness module raises."""

from __future__ import annotations

import socket
import time
import urllib.request
from typing import Callable

# Requests to the app's own loopback servers never go through a proxy the
# environment may name.
local_http = urllib.request.build_opener(urllib.request.ProxyHandler({}))


class HarnessError(Exception):
    pass


def wait_for(what: str, probe: Callable[[], object], timeout: float, interval: float = 0.05):
    """Polls `probe` until it answers something true; its answer is returned.
    Raises HarnessError naming `what` when `timeout` seconds pass."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def became(what: str, probe: Callable[[], object], timeout: float, interval: float = 0.05) -> bool:
    """wait_for as a yes or no, for a check that reports and goes on."""
    try:
        wait_for(what, probe, timeout, interval)
        return True
    except HarnessError:
        return False


def free_tcp_port() -> int:
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]
