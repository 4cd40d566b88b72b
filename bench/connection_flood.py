#!/usr/bin/env python3
"""A flood of connections against both services while a normal client keeps asking.

Starts orbelle-server (optionally under a descriptor limit, --nofile: soft and hard), then
holds --connections connections from --addresses loopback addresses (127.0.0.2 and on, each
address under the server's per-address cap), split over both services: half send nothing,
half the first bytes of a request and no more; a connection the server closes is opened
again at once. Meanwhile a normal client asks both services in turn (the configuration, the
level list) on a fresh connection every --interval seconds and counts the answers that came
back whole within 1 s. Prints the answer rate, the flood it stood against, the server's CPU
use (cores) and its descriptors; exits 1 when fewer than --want of the answers came in time.

  bench/connection_flood.py --server build/release/tools/server/orbelle-server
  bench/connection_flood.py --server ... --nofile 1024
"""

import argparse
import errno
import multiprocessing
import os
import selectors
import socket
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from server_probe import Server, sample_content  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONFIG = urllib.parse.urlencode([("synctype", "branddata"), ("appId", "27"),
                                 ("phoneType", "android"), ("ver", "0")]).encode()


def flood(ports, connections, addresses, seconds, stats):
    """Keeps `connections` open until `seconds` pass; counts opens and server closes."""
    sel = selectors.EpollSelector()
    slots = []
    for i in range(connections):
        source = f"127.0.{2 + (i % addresses) // 250}.{2 + (i % addresses) % 250}"
        slots.append((source, ports[i % 2], b"" if i % 4 < 2 else b"GET /GameConfig/Vanta"))
    opened = closed = failed = 0

    def open_slot(k):
        nonlocal opened, failed
        source, port, first = slots[k]
        s = socket.socket()
        s.setblocking(False)
        try:
            s.bind((source, 0))
            s.connect_ex(("127.0.0.1", port))
        except OSError:
            failed += 1
            s.close()
            return False
        sel.register(s, selectors.EVENT_READ | selectors.EVENT_WRITE, [k, False])
        opened += 1
        return True

    pending = list(range(connections))
    until = time.time() + seconds
    while time.time() < until:
        while pending and len(sel.get_map()) < connections:
            k = pending.pop()
            if not open_slot(k):
                pending.append(k)
                break
        for key, events in sel.select(0.05):
            s, data = key.fileobj, key.data
            k, sent = data
            if events & selectors.EVENT_READ:
                try:
                    got = s.recv(4096)
                except OSError:
                    got = b""
                if not got:
                    sel.unregister(s)
                    s.close()
                    closed += 1
                    pending.append(k)
                continue
            if events & selectors.EVENT_WRITE and not sent:
                err = s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR)
                if err and err not in (errno.EINPROGRESS,):
                    sel.unregister(s)
                    s.close()
                    failed += 1
                    pending.append(k)
                    continue
                first = slots[k][2]
                try:
                    if first:
                        s.send(first)
                except OSError:
                    pass
                sel.modify(s, selectors.EVENT_READ, [k, True])
        stats["open"] = len(sel.get_map())
        stats["opened"] = opened
        stats["closed"] = closed
        stats["failed"] = failed
    for key in list(sel.get_map().values()):
        key.fileobj.close()


def ask(port, request, deadline):
    """Whether one whole 200 reply came back on a fresh connection within `deadline` s."""
    start = time.time()
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=deadline)
        s.sendall(request)
        text = b""
        while True:
            left = deadline - (time.time() - start)
            if left <= 0:
                return False
            s.settimeout(left)
            chunk = s.recv(65536)
            if not chunk:
                break
            text += chunk
        s.close()
        return text.startswith(b"HTTP/1.1 200 ") and time.time() - start <= deadline
    except OSError:
        return False


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--server", required=True)
    ap.add_argument("--connections", type=int, default=10000)
    ap.add_argument("--addresses", type=int, default=200)
    ap.add_argument("--seconds", type=float, default=30)
    ap.add_argument("--interval", type=float, default=0.2)
    ap.add_argument("--nofile", type=int, default=0)
    ap.add_argument("--want", type=float, default=0.95)
    a = ap.parse_args()

    server = Server(a.server, sample_content(REPO), nofile=a.nofile or None)
    manager = multiprocessing.Manager()
    stats = manager.dict(open=0, opened=0, closed=0, failed=0)
    ramp = 3.0
    p = multiprocessing.Process(target=flood, args=((server.sync_port, server.content_port),
                                                    a.connections, a.addresses,
                                                    a.seconds + ramp + 2, stats))
    try:
        p.start()
        time.sleep(ramp)
        cpu0, t0 = server.cpu_seconds(), time.time()
        results = []
        lock = threading.Lock()
        requests = [
            (server.sync_port,
             b"POST / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
             b"application/x-www-form-urlencoded\r\nContent-Length: " +
             str(len(CONFIG)).encode() + b"\r\n\r\n" + CONFIG),
            (server.content_port,
             b"GET /GameConfig/Vantacrest/levels.txt HTTP/1.1\r\nHost: x\r\nConnection: "
             b"close\r\n\r\n"),
        ]
        threads = []
        n = 0
        fds = []
        while time.time() - t0 < a.seconds:
            port, req = requests[n % 2]
            n += 1

            def one(port=port, req=req):
                ok = ask(port, req, 1.0)
                with lock:
                    results.append(ok)

            t = threading.Thread(target=one)
            t.start()
            threads.append(t)
            fds.append(server.open_files())
            time.sleep(a.interval)
        for t in threads:
            t.join()
        cores = (server.cpu_seconds() - cpu0) / (time.time() - t0)
        ok = sum(results)
        rate = ok / len(results) if results else 0
        limit = f"under a descriptor limit of {a.nofile}" if a.nofile else "at the usual limit"
        print(f"server {limit}: a flood of {a.connections} connections from {a.addresses} "
              f"addresses (open {stats['open']}, opened {stats['opened']}, closed by the server "
              f"{stats['closed']}, failed {stats['failed']})")
        print(f"normal client: {ok} of {len(results)} answers within 1 s ({100 * rate:.1f} %); "
              f"server CPU {cores:.2f} cores; server descriptors up to {max(fds)}")
        alive = server.proc.poll() is None
        if not alive:
            print("the server ended during the flood")
        return 0 if rate >= a.want and alive else 1
    finally:
        p.terminate()
        p.join()
        server.stop()


if __name__ == "__main__":
    sys.exit(main())
