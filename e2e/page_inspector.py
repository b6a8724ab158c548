"""The pages of the app, read through WebKit's remote inspector: its HTTP
server lists the pages, and a WebSocket session per page evaluates script
in it (just enough of RFC 6455 and of the inspector protocol)."""

from __future__ import annotations

import base64
import json
import os
import re
import socket
import struct
import time
from dataclasses import dataclass
from typing import Optional

from waits import HarnessError, local_http


class _WebSocket:
    """Just enough of RFC 6455 for the inspector: text frames, client masked."""

    def __init__(self, port: int, path: str, timeout: float):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                           "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                           f"Sec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self._fill()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise HarnessError(f"inspector refused {path}: {head[:80]!r}")

    def _fill(self) -> None:
        chunk = self.sock.recv(65536)
        if not chunk:
            raise HarnessError("the inspector closed the connection")
        self.buffer += chunk

    def _take(self, n: int) -> bytes:
        while len(self.buffer) < n:
            self._fill()
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def send(self, text: str) -> None:
        payload = text.encode()
        n = len(payload)
        if n < 126:
            head = bytes([0x81, 0x80 | n])
        elif n < 65536:
            head = bytes([0x81, 0x80 | 126]) + struct.pack(">H", n)
        else:
            head = bytes([0x81, 0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(head + mask + masked)

    def receive(self) -> str:
        message = b""
        while True:
            first, second = self._take(2)
            n = second & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._take(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._take(8))[0]
            mask = self._take(4) if second & 0x80 else None
            data = self._take(n)
            if mask:
                data = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
            opcode = first & 0x0F
            if opcode == 8:
                raise HarnessError("the inspector closed the page's session")
            if opcode in (9, 10):
                continue  # ping, pong
            message += data
            if first & 0x80:
                return message.decode()

    def close(self) -> None:
        self.sock.close()


@dataclass(frozen=True)
class PageTarget:
    url: str
    socket_path: str


class PageError(HarnessError):
    """An exception thrown by the page itself."""


class _Session:
    """One inspector connection to one page, kept for every evaluation in
    it: WebKit closes a new connection that races the end of an old one."""

    def __init__(self, port: int, socket_path: str, timeout: float):
        self.ws = _WebSocket(port, socket_path, timeout)
        self.page_id: Optional[str] = None
        self.calls = 0

    def _receive(self, deadline: float) -> dict:
        self.ws.sock.settimeout(max(deadline - time.monotonic(), 0.01))
        message = json.loads(self.ws.receive())
        # The page's target changes when its process does.
        if message.get("method") == "Target.targetCreated":
            self.page_id = message["params"]["targetInfo"]["targetId"]
        return message

    def call(self, method: str, params: dict, deadline: float) -> dict:
        while self.page_id is None:
            self._receive(deadline)
        self.calls += 1
        number = self.calls
        inner = json.dumps({"id": number, "method": method, "params": params})
        self.ws.send(json.dumps({"id": number, "method": "Target.sendMessageToTarget",
                                 "params": {"targetId": self.page_id, "message": inner}}))
        while True:
            message = self._receive(deadline)
            if message.get("method") != "Target.dispatchMessageFromTarget":
                continue
            reply = json.loads(message["params"]["message"])
            if reply.get("id") != number:
                continue
            if "error" in reply:
                raise HarnessError(f"inspector error in {method}: {reply['error']}")
            result = reply["result"]
            if result.get("wasThrown"):
                raise PageError(f"the page threw: {result['result'].get('description')}")
            return result["result"]

    def close(self) -> None:
        self.ws.close()


class Inspector:
    """The pages of the app through WebKit's remote inspector (its HTTP
    server on a loopback port)."""

    def __init__(self, port: int):
        self.port = port
        self._sessions: dict[str, _Session] = {}

    def targets(self) -> list[PageTarget]:
        try:
            with local_http.open(f"http://127.0.0.1:{self.port}/", timeout=5) as page:
                html = page.read().decode("utf-8", "replace")
        except OSError:
            return []
        # One table body per inspectable page: its URL, then its socket.
        found = re.findall(r'class="targeturl">([^<]*)</div>.*?(/socket/\d+/\d+/\w+)', html,
                           flags=re.S)
        return [PageTarget(url, path) for url, path in found]

    def evaluate(self, target: PageTarget, expression: str, timeout: float = 10):
        """The value of a JavaScript expression in the page, awaited when it
        is a promise. Raises PageError on an exception in the page and
        HarnessError when the page cannot be reached in `timeout` seconds (a
        broken connection is opened again within that time)."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                session = self._sessions.get(target.socket_path)
                if session is None:
                    session = _Session(self.port, target.socket_path, timeout)
                    self._sessions[target.socket_path] = session
                # WebKit's evaluate does not await; its awaitPromise does, so
                # every expression goes through a promise.
                promise = session.call("Runtime.evaluate",
                                       {"expression": f"Promise.resolve(({expression}))"}, deadline)
                value = session.call("Runtime.awaitPromise",
                                     {"promiseObjectId": promise["objectId"],
                                      "returnByValue": True}, deadline)
                return value.get("value")
            except PageError:
                raise
            except (HarnessError, OSError, ValueError) as error:
                self._drop(target.socket_path)
                if time.monotonic() + 0.2 >= deadline:
                    raise HarnessError(f"the page {target.url} did not answer in "
                                       f"{timeout:.0f} s ({error})") from error
                time.sleep(0.2)

    def _drop(self, socket_path: str) -> None:
        session = self._sessions.pop(socket_path, None)
        if session is not None:
            session.close()

    def close(self) -> None:
        for path in list(self._sessions):
            self._drop(path)
