#!/usr/bin/env python3
"""The game's frame benchmarks against their floors (bench/floor/FloorBench.cpp), from the JSON
that orbelle_bench --benchmark_out wrote, with the budget each ratio is held to.

Usage: ratios.py BENCH_JSON [MORE_JSON...]
"""
import json
import sys

# game benchmark, floor benchmark, budget (times the floor)
PAIRS = [
    ("BM_Draw_EmptyFrame/0", "BM_Floor_EmptyFrame", 1.5),
    ("BM_Draw_BoardHintPulse/damage_only:0", "BM_Floor_BoardRedraw", 1.3),
    ("BM_Draw_BoardHintPulse/damage_only:1", "BM_Floor_HintPulse", 1.2),
]


def main():
    runs = [b for f in sys.argv[1:] for b in json.load(open(f))["benchmarks"]]
    # Repetitions give one row each plus aggregates: the median when there is one.
    times = {}
    for b in runs:
        name = b.get("run_name", b["name"])
        if b.get("aggregate_name") not in (None, "median"):
            continue
        if b.get("aggregate_name") == "median" or name not in times:
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
            times[name] = b["real_time"] * scale
    print("| game | µs | floor | µs | ratio | budget |")
    print("|---|---|---|---|---|---|")
    for game, floor, budget in PAIRS:
        g, f = times.get(game), times.get(floor)
        if g is None or f is None:
            print(f"| {game} | - | {floor} | - | - | {budget} |")
            continue
        r = g / f
        mark = "" if r <= budget else " OVER"
        print(f"| {game} | {g:.1f} | {floor} | {f:.1f} | {r:.2f}{mark} | {budget} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
