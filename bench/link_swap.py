#!/usr/bin/env python3
"""Link-swap race against the content server.

A folder inside the content folder is swapped (renameat2 RENAME_EXCHANGE, as fast as the
system allows) with a link to a folder outside that holds a file of the same name, while
client threads ask for that file --requests times in all. Any reply carrying the outside file
is a leak. Prints requests, answers by status, swaps and leaks; exits 1 on any leak.

  bench/link_swap.py --server build/release/tools/server/orbelle-server --requests 100000
"""

import argparse
import ctypes
import http.client
import os
import sys
import tempfile
import threading
import time
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from server_probe import Server  # noqa: E402

SECRET = b"outside-the-content-folder"
RENAME_EXCHANGE = 2
AT_FDCWD = -100


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--server", required=True)
    ap.add_argument("--requests", type=int, default=100000)
    ap.add_argument("--clients", type=int, default=8)
    a = ap.parse_args()

    libc = ctypes.CDLL(None, use_errno=True)
    renameat2 = libc.renameat2
    renameat2.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                          ctypes.c_uint]
    top = tempfile.mkdtemp(prefix="orbelle-probe-swap-")
    content = os.path.join(top, "content")
    outside = os.path.join(top, "outside")
    os.makedirs(os.path.join(content, "swap"))
    os.makedirs(outside)
    with open(os.path.join(content, "swap", "file.txt"), "wb") as f:
        f.write(b"inside")
    with open(os.path.join(outside, "file.txt"), "wb") as f:
        f.write(SECRET)
    os.symlink(outside, os.path.join(content, ".spare"))
    server = Server(a.server, content)
    done = threading.Event()
    swaps = [0]

    def swapper():
        x = os.path.join(content, "swap").encode()
        y = os.path.join(content, ".spare").encode()
        while not done.is_set():
            if renameat2(AT_FDCWD, x, AT_FDCWD, y, RENAME_EXCHANGE) == 0:
                swaps[0] += 1

    statuses = Counter()
    leaks = [0]
    lock = threading.Lock()

    def client(n):
        conn = http.client.HTTPConnection("127.0.0.1", server.content_port, timeout=10)
        local = Counter()
        leaked = 0
        for _ in range(n):
            try:
                conn.request("GET", "/swap/file.txt")
                r = conn.getresponse()
                body = r.read()
                local[r.status] += 1
                if SECRET in body:
                    leaked += 1
            except (OSError, http.client.HTTPException):
                local["error"] += 1
                conn.close()
                conn = http.client.HTTPConnection("127.0.0.1", server.content_port, timeout=10)
        with lock:
            statuses.update(local)
            leaks[0] += leaked

    try:
        t = threading.Thread(target=swapper)
        t.start()
        started = time.time()
        per = a.requests // a.clients
        clients = [threading.Thread(target=client, args=(per,)) for _ in range(a.clients)]
        for c in clients:
            c.start()
        for c in clients:
            c.join()
        done.set()
        t.join()
        took = time.time() - started
        total = sum(statuses.values())
        print(f"{total} requests in {took:.1f} s while the folder and the link swapped "
              f"{swaps[0]} times: answers {dict(statuses)}; leaks {leaks[0]}")
        return 1 if leaks[0] else 0
    finally:
        done.set()
        server.stop()
        import shutil
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
