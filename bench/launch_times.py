#!/usr/bin/env python3
"""Launch -> first frame and launch -> complete first screen, on an X display already running.

Each run starts COMMAND, polls its window's pixels (GetImage, every ~2 ms) for SECONDS and
keeps the moment each new picture appeared. The first frame is the first picture that is not
one uniform colour; the complete screen is the first moment the window showed the picture it
still shows at the end (so a launch picture, or a page drawn in parts, is not counted as done).
Prints one JSON object: the runs and their medians; with --shot, saves the complete picture
of the last run as PNG (needs ImageMagick's `convert`).

Usage: launch_times.py [-r RUNS] [-t SECONDS] [--shot FILE] -- COMMAND [ARGS...]
The display is $DISPLAY; the command gets the environment it is started with.
"""
import argparse
import hashlib
import json
import os
import signal
import statistics
import subprocess
import sys
import time

from Xlib import X, display, error as xerror


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-r", "--runs", type=int, default=10)
    ap.add_argument("-t", "--seconds", type=float, default=2.5)
    ap.add_argument("--shot", default="")
    ap.add_argument("--log", default=os.devnull)
    ap.add_argument("--pictures", default="", help="a folder for every picture of the last run")
    ap.add_argument("command", nargs="+")
    a = ap.parse_args()

    d = display.Display()
    root = d.screen().root
    runs = []
    for i in range(a.runs):
        runs.append(one_run(d, root, a, last=(i == a.runs - 1)))
        time.sleep(0.5)

    def med(key):
        xs = [r[key] for r in runs if r.get(key) is not None]
        return statistics.median(xs) if xs else None

    print(json.dumps(dict(runs=runs, first_frame_ms=med("first_frame_ms"),
                          complete_ms=med("complete_ms"), pictures=med("pictures"))))


def app_window(root, known):
    """The newest viewable top-level window that was not there before the launch."""
    best = None
    try:
        for w in root.query_tree().children:
            if w.id in known:
                continue
            try:
                attrs = w.get_attributes()
            except xerror.XError:
                continue
            if attrs.map_state == X.IsViewable and not attrs.override_redirect:
                best = w
    except xerror.XError:
        return None
    return best


def grab(w):
    try:
        g = w.get_geometry()
        return w.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data, g.width, g.height
    except xerror.XError:
        return None, 0, 0


def one_run(d, root, a, last):
    known = {w.id for w in root.query_tree().children}
    log = open(a.log, "ab")
    t0 = time.monotonic()
    p = subprocess.Popen(a.command, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    seen = []  # (ms, digest) of each new picture
    kept = []
    final = None
    w = None
    try:
        while time.monotonic() - t0 < a.seconds:
            if p.poll() is not None:
                return dict(error=f"exited with {p.returncode}")
            if w is None:
                w = app_window(root, known)
                if w is None:
                    time.sleep(0.002)
                    continue
            data, width, height = grab(w)
            now = time.monotonic()
            if data is None:
                w = None
                continue
            if data == data[:4] * (len(data) // 4):
                time.sleep(0.002)
                continue
            digest = hashlib.blake2b(data, digest_size=16).digest()
            if not seen or seen[-1][1] != digest:
                seen.append((round((now - t0) * 1000, 1), digest))
                if last and a.pictures:
                    kept.append((seen[-1][0], data, width, height))
            final = (data, width, height)
            time.sleep(0.002)
    finally:
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
    if not seen:
        return dict(error="nothing drawn")
    end = seen[-1][1]
    complete = next(ms for ms, dg in seen if dg == end)
    if last and a.shot and final:
        data, width, height = final
        subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-",
                        "-alpha", "off", a.shot], input=data, check=False)
    for ms, data, width, height in kept:
        os.makedirs(a.pictures, exist_ok=True)
        subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-",
                        "-alpha", "off", os.path.join(a.pictures, f"{ms:07.1f}ms.png")],
                       input=data, check=False)
    return dict(first_frame_ms=seen[0][0], complete_ms=complete, pictures=len(seen))


if __name__ == "__main__":
    sys.exit(main())
