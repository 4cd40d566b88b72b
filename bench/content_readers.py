#!/usr/bin/env python3
"""Content server memory with many slow readers of one large file.

Starts orbelle-server on a content folder holding one file of --size MiB (32: the largest it
serves), opens --readers connections that each ask for it and then read a few KiB a second
through a small receive buffer, and samples the server's resident memory while they read.
Prints the memory at start, the peak (VmHWM) and the last sample; exits 1 when the peak grew by
more than --budget MiB.

  bench/content_readers.py --server build/release/tools/server/orbelle-server
"""

import argparse
import os
import socket
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from server_probe import Server  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--server", required=True)
    ap.add_argument("--readers", type=int, default=100)
    ap.add_argument("--size", type=int, default=32, help="MiB")
    ap.add_argument("--seconds", type=float, default=15)
    ap.add_argument("--budget", type=int, default=64, help="MiB of growth allowed")
    a = ap.parse_args()

    content = tempfile.mkdtemp(prefix="orbelle-probe-content-")
    big = os.path.join(content, "big.bin")
    with open(big, "wb") as f:
        chunk = os.urandom(1 << 20)
        for _ in range(a.size):
            f.write(chunk)
    size = a.size << 20
    server = Server(a.server, content)
    try:
        time.sleep(0.5)
        start = server.rss_kib()
        readers = []
        for i in range(a.readers):
            s = socket.socket()
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            s.bind((f"127.0.{1 + i // 50}.{1 + i % 50}", 0))
            s.connect(("127.0.0.1", server.content_port))
            s.sendall(b"GET /big.bin HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            s.setblocking(False)
            readers.append([s, 0])
        peak_rss = start
        received = 0
        until = time.time() + a.seconds
        while time.time() < until:
            for r in readers:
                try:
                    data = r[0].recv(4096)
                    r[1] += len(data)
                    received += len(data)
                except BlockingIOError:
                    pass
            peak_rss = max(peak_rss, server.rss_kib())
            time.sleep(0.2)
        last = server.rss_kib()
        hwm = server.rss_kib("VmHWM")
        unfinished = sum(1 for r in readers if r[1] < size)
        for r in readers:
            r[0].close()
        growth = (max(hwm, peak_rss) - start) / 1024
        print(f"{a.readers} readers of a {a.size} MiB file for {a.seconds:.0f} s: "
              f"{unfinished} still reading, {received / 1048576:.1f} MiB read in all")
        print(f"server memory: {start / 1024:.1f} MiB at start, peak {hwm / 1024:.1f} MiB "
              f"(VmHWM), {last / 1024:.1f} MiB at the end; growth {growth:.1f} MiB "
              f"(budget {a.budget} MiB)")
        return 0 if growth <= a.budget else 1
    finally:
        server.stop()
        os.remove(big)
        os.rmdir(content)


if __name__ == "__main__":
    sys.exit(main())
