#!/usr/bin/env python3
"""Crowds at the agent bridge, over loopback: N token holders connecting and
asking GET /status at once (how many are answered 200, and how long the last
one waited), and one token holder's latency while 1000 idle and 100
slow-head tokenless connections are held, against its latency alone in the
same run.

    bridge_crowd.py PORT TOKEN [--crowds 200,1000] [--flood-seconds 3]"""

from __future__ import annotations

import argparse
import multiprocessing
import resource
import select
import socket
import statistics
import time


def raise_descriptor_limit(needed: int) -> None:
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < needed:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(needed, hard), hard))


def status_request(token: str) -> bytes:
    return (f"GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Curtain-Token: {token}\r\n"
            "Connection: close\r\n\r\n").encode()


def status_code(sock: socket.socket, deadline: float) -> int:
    """The status of the reply, read until the server closes; 0 for none."""
    data = b""
    poller = select.poll()  # descriptors past 1024 are out of select()'s reach
    poller.register(sock, select.POLLIN)
    while time.monotonic() < deadline:
        if not poller.poll(max(0.0, deadline - time.monotonic()) * 1000):
            break
        try:
            chunk = sock.recv(65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    head = data.split(b"\r\n", 1)[0].split()
    return int(head[1]) if len(head) >= 2 and head[1].isdigit() else 0


def crowd(port: int, token: str, size: int) -> None:
    """`size` connections, each sending its request as soon as it is open."""
    request = status_request(token)
    start = time.monotonic()
    socks = []
    for _ in range(size):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(request)
        socks.append(s)
    deadline = start + 60
    codes = [status_code(s, deadline) for s in socks]
    took = time.monotonic() - start
    for s in socks:
        s.close()
    answered = sum(1 for c in codes if c == 200)
    print(f"crowd {size}: {answered}/{size} answered 200, all within {took * 1000:.0f} ms")


def one_status(port: int, token: str) -> float:
    start = time.monotonic()
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.sendall(status_request(token))
        if status_code(s, start + 10) != 200:
            raise RuntimeError("the token holder was not answered 200")
    return time.monotonic() - start


def samples(port: int, token: str, seconds: float) -> list[float]:
    out = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        out.append(one_status(port, token))
        time.sleep(0.05)
    return out


def attack(port: int, stop) -> None:
    """Holds 1000 idle and 100 slow-head connections until `stop` is set:
    every closed one is opened again; the slow ones dribble a head that
    never ends. A process of its own, so the sampler's timing is its own."""
    raise_descriptor_limit(4096)
    idle = [socket.create_connection(("127.0.0.1", port)) for _ in range(1000)]
    slow = [socket.create_connection(("127.0.0.1", port)) for _ in range(100)]
    head = b"GET /status HTTP/1.1\r\nX-Padding: "
    sent = [0] * len(slow)
    while not stop.is_set():
        for i, s in enumerate(slow):
            byte = head[sent[i]:sent[i] + 1] or b"x"
            sent[i] += 1
            try:
                s.send(byte)
            except OSError:
                slow[i] = socket.create_connection(("127.0.0.1", port))
                sent[i] = 0
        for i, s in enumerate(idle):
            try:
                gone = s.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT) == b""
            except BlockingIOError:
                gone = False
            except OSError:
                gone = True
            if gone:
                s.close()
                idle[i] = socket.create_connection(("127.0.0.1", port))
        time.sleep(0.05)
    for s in idle + slow:
        s.close()


def flood(port: int, token: str, seconds: float) -> None:
    alone = samples(port, token, seconds)
    stop = multiprocessing.Event()
    attacker = multiprocessing.Process(target=attack, args=(port, stop))
    attacker.start()
    time.sleep(1)  # the connections are open
    try:
        flooded = samples(port, token, seconds)
    finally:
        stop.set()
        attacker.join(30)

    def line(name: str, values: list[float]) -> str:
        ms = sorted(v * 1000 for v in values)
        return (f"{name}: median {statistics.median(ms):.1f} ms, max {ms[-1]:.1f} ms "
                f"({len(ms)} requests)")

    print("token holder latency, " + line("alone", alone))
    print("token holder latency, " + line("under 1000 idle + 100 slow-head", flooded))
    print(f"ratio of medians (flood / alone): "
          f"{statistics.median(flooded) / statistics.median(alone):.2f}")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("port", type=int)
    parser.add_argument("token")
    parser.add_argument("--crowds", default="200,1000")
    parser.add_argument("--flood-seconds", type=float, default=3.0)
    args = parser.parse_args()
    raise_descriptor_limit(4096)
    for size in (int(n) for n in args.crowds.split(",")):
        crowd(args.port, args.token, size)
    flood(args.port, args.token, args.flood_seconds)


if __name__ == "__main__":
    main()
