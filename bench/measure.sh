#!/usr/bin/env bash
# Measures the desktop game the way a player meets it, beside its floor (bench/floor: a bare
# SDL2 program that shows the same art and waits) and Gweled (a GTK match-3) when that is
# installed: each under a private Xvfb with SDL's software renderer and a private PulseAudio
# null sink, through the workplace tool measure-desktop-app.sh ($MEASURE_TOOL) and
# bench/launch_times.py.
#
#   launch -> first frame    median of RUNS start-ups: the first non-uniform picture
#   launch -> complete menu  the same start-ups: the first moment the window shows the picture
#                            it still shows 2.5 s later (the launch picture does not count)
#   idle CPU, RSS, redraws   over SECONDS on the menu, the level map and a still board, and
#                            the board apart: 7 s before its hint, SECONDS with it showing;
#   peak RSS                 VmHWM at the end of each of those
#   quit                     SIGTERM -> process gone, with the sound server, median of 3
# Every figure is printed with its ratio to the floor's (the floor's menu for the menu and the
# map, its board for a still board, its two-square pulse for the board with its hint).
#
# Measurement tools, not build dependencies (Debian):
#   apt-get install xvfb xdotool imagemagick python3-xlib pulseaudio gweled
#
# Usage: bench/measure.sh [-r RUNS] [-t SECONDS] [-o DIR] [-n LABEL] [-G] [-F FLOOR] [BUILD_DIR]
#   BUILD_DIR  a build tree with src/orbelle and tools/server/orbelle-server
#              (default: build/release)
#   -F FLOOR   the floor program (default: build/bench/bench/orbelle_floor, made by `make bench`)
#   -G         skip Gweled
# The game downloads its level list from the reference content server, started here on a free
# loopback port, as `make run` does, so the first start is the online one a player meets.
set -euo pipefail

RUNS=10
SECONDS_IDLE=20
OUT=""
LABEL=orbelle
PEER=1
FLOOR=""
while getopts "r:t:o:n:GF:h" opt; do
  case $opt in
    r) RUNS=$OPTARG ;;
    t) SECONDS_IDLE=$OPTARG ;;
    o) OUT=$OPTARG ;;
    n) LABEL=$OPTARG ;;
    G) PEER=0 ;;
    F) FLOOR=$OPTARG ;;
    *) sed -n '2,29p' "$0"; exit 0 ;;
  esac
done
shift $((OPTIND - 1))
HERE="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(readlink -f "${1:-$HERE/build/release}")"
GAME="$BUILD/src/orbelle"
SERVER="$BUILD/tools/server/orbelle-server"
FLOOR="$(readlink -f "${FLOOR:-$HERE/build/bench/bench/orbelle_floor}")"
ART="$BUILD/resources/art"
# The workplace measuring tool, beside the repository unless MEASURE_TOOL names it.
TOOL="${MEASURE_TOOL:-$HERE/../shared/tools/measure-desktop-app.sh}"
for f in "$GAME" "$SERVER" "$TOOL" "$FLOOR"; do
  [ -x "$f" ] || { echo "measure: $f is missing (make build and make bench first)" >&2; exit 2; }
done
PY=/usr/bin/python3  # Debian's, with python3-xlib
for t in Xvfb xdotool $PY pulseaudio convert; do
  command -v "$t" >/dev/null || { echo "measure: needs $t (see the header)" >&2; exit 2; }
done
OUT="${OUT:-$HERE/build/measure-$LABEL-$(date +%Y%m%d-%H%M%S)}"
mkdir -p "$OUT"
OUT="$(readlink -f "$OUT")"

PIDS=()
cleanup() {
  for p in "${PIDS[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
  [ -n "${SESSION_DIR:-}" ] && rm -rf "$SESSION_DIR"
  return 0
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
SYNC_PORT=$(free_port)
CONTENT_PORT=$(free_port)
mkdir -p "$OUT/server"
"$SERVER" --sync-port "$SYNC_PORT" --content-port "$CONTENT_PORT" --data "$OUT/server" \
  >"$OUT/server.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do
  python3 -c "import socket,sys; socket.create_connection(('127.0.0.1',$CONTENT_PORT),0.2)" \
    2>/dev/null && break
  sleep 0.1
done
GAME_ARGS=(--server-host "http://127.0.0.1/" --sync-port "$SYNC_PORT"
  --content-host "http://127.0.0.1:$CONTENT_PORT/")
ENV=(-e SDL_RENDER_DRIVER=software)
# Title -> level map (START), then -> board (level 1), in window coordinates.
TO_MAP="click:240,480 sleep:2"
TO_BOARD="$TO_MAP click:75,185 sleep:2"

echo "measure: $GAME -> $OUT (floor $FLOOR)" >&2
echo "load before: $(uptime)" >"$OUT/load.txt"

# A private Xvfb and sound server for the runs that are not the tool's; `session_run CMD...`
# runs CMD with them.
SESSION_X=""
SESSION_DIR=""
session_start() {
  local n=91
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  SESSION_X=":$n"
  Xvfb "$SESSION_X" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  PIDS+=($!)
  SESSION_DIR="$(mktemp -d -t mq.XXXXXX)"
  HOME="$SESSION_DIR" XDG_RUNTIME_DIR="$SESSION_DIR" pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --log-target=stderr --log-level=error \
    -L "module-null-sink sink_name=nullsink" \
    -L "module-native-protocol-unix socket=$SESSION_DIR/pulse.sock auth-anonymous=1" \
    >/dev/null 2>&1 &
  PIDS+=($!)
  for _ in $(seq 50); do
    [ -S "$SESSION_DIR/pulse.sock" ] && DISPLAY="$SESSION_X" xdotool getdisplaygeometry \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
}
session_run() {
  DISPLAY="$SESSION_X" HOME="$SESSION_DIR" XDG_RUNTIME_DIR="$SESSION_DIR" \
    PULSE_SERVER="unix:$SESSION_DIR/pulse.sock" SDL_RENDER_DRIVER=software "$@"
}
session_start

# Start-ups: one warm-up (the game's first, online start), then RUNS.
launches() {
  local name=$1
  shift
  session_run "$PY" "$HERE/bench/launch_times.py" -r 1 -t 3 --log "$OUT/$name-launch.log" \
    -- "$@" >"$OUT/$name-launch-warmup.json"
  session_run "$PY" "$HERE/bench/launch_times.py" -r "$RUNS" -t 2.5 --shot "$OUT/$name-launch.png" \
    --log "$OUT/$name-launch.log" -- "$@" >"$OUT/$name-launch.json"
}
launches floor "$FLOOR" "$ART"
launches "$LABEL" "$GAME" "${GAME_ARGS[@]}"

# The menu and the level map.
"$TOOL" -n "$LABEL-map" -o "$OUT/map" -r 0 -w 0 -R 1 -t "$SECONDS_IDLE" -s 5 "${ENV[@]}" \
  -b "$TO_MAP" -- "$GAME" "${GAME_ARGS[@]}" >"$OUT/map.log" 2>&1
# A still board (its menu window is not used). Its hint comes 12 s after it opens and pulses
# from then on, so the 20 s of "still board" hold both; the two runs after it take them apart:
# 7 s of the board before its hint, and 20 s with the hint showing.
"$TOOL" -n "$LABEL-board" -o "$OUT/board" -r 0 -w 0 -R 1 -t "$SECONDS_IDLE" -s 5 "${ENV[@]}" \
  -b "$TO_BOARD" -- "$GAME" "${GAME_ARGS[@]}" >"$OUT/board.log" 2>&1
"$TOOL" -n "$LABEL-prehint" -o "$OUT/prehint" -r 0 -w 0 -R 1 -t 7 -s 1 "${ENV[@]}" \
  -b "$TO_BOARD" -- "$GAME" "${GAME_ARGS[@]}" >"$OUT/prehint.log" 2>&1
"$TOOL" -n "$LABEL-hint" -o "$OUT/hint" -r 0 -w 0 -R 1 -t "$SECONDS_IDLE" -s 1 "${ENV[@]}" \
  -b "$TO_BOARD sleep:12" -- "$GAME" "${GAME_ARGS[@]}" >"$OUT/hint.log" 2>&1
# The floor's menu, board and two-square pulse, each as its only window.
for mode in menu board pulse; do
  args=("$ART")
  [ "$mode" = menu ] || args+=("--$mode")
  "$TOOL" -n "floor-$mode" -o "$OUT/floor-$mode" -r 0 -w 0 -R 1 -t "$SECONDS_IDLE" -s 2 \
    "${ENV[@]}" -- "$FLOOR" "${args[@]}" >"$OUT/floor-$mode.log" 2>&1
done

# Quit with a sound server: SIGTERM to gone.
quit_times() {
  for _ in 1 2 3; do
    session_run "$@" >>"$SESSION_DIR/app.log" 2>&1 &
    local pid=$!
    sleep 4
    local t0 t1
    t0=$(date +%s%N)
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000))
  done
}
quit_times "$GAME" "${GAME_ARGS[@]}" >"$OUT/quit.txt"
quit_times "$FLOOR" "$ART" >"$OUT/floor-quit.txt"

HAVE_PEER=0
if [ "$PEER" = 1 ] && [ -x /usr/games/gweled ]; then
  HAVE_PEER=1
  launches gweled /usr/games/gweled
  # Its welcome page, then a board ("Normal").
  "$TOOL" -n gweled -o "$OUT/gweled" -r 0 -w 0 -R 1 -t "$SECONDS_IDLE" -s 5 \
    -b "click:52,178 sleep:3" -- /usr/games/gweled >"$OUT/gweled.log" 2>&1 || true
  quit_times /usr/games/gweled >"$OUT/gweled-quit.txt"
fi
echo "load after: $(uptime)" >>"$OUT/load.txt"

"$PY" - "$OUT" "$LABEL" "$HAVE_PEER" <<'PYEOF'
import json, statistics, sys
out, label, peer = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
def load(d):
    try:
        return json.load(open(f"{out}/{d}"))
    except (OSError, ValueError):
        return None
def med(xs):
    xs = [x for x in xs if x is not None]
    return statistics.median(xs) if xs else None
def quit_ms(f):
    try:
        return med([float(x) for x in open(f"{out}/{f}").read().split()])
    except OSError:
        return None
def window(res, name, key):
    if not res:
        return None
    return med([r.get(name, {}).get(key) for r in res["rounds"] if name in r])
res = {k: load(f"{k}/results.json") for k in
       ("map", "board", "prehint", "hint", "floor-menu", "floor-board", "floor-pulse", "gweled")}
launch = {k: load(f"{k}-launch.json") for k in (label, "floor", "gweled")}
if not peer:
    res["gweled"] = launch["gweled"] = None
def lt(k, key):
    return launch[k].get(key) if launch[k] else None
rows = [("launch -> first frame (ms)", lt(label, "first_frame_ms"), lt("floor", "first_frame_ms"),
         lt("gweled", "first_frame_ms")),
        ("launch -> complete menu (ms)", lt(label, "complete_ms"), lt("floor", "complete_ms"),
         lt("gweled", "complete_ms"))]
phases = (("menu", "map", "menu", "floor-menu", "menu"),
          ("level map", "map", "board", "floor-menu", None),
          ("still board", "board", "board", "floor-board", "board"),
          ("board before its hint (7 s)", "prehint", "board", "floor-board", None),
          ("board with its hint", "hint", "board", "floor-pulse", None))
for title, key, win, floor, gwin in phases:
    for k, unit in (("cpu_pct", "CPU %"), ("audio_server_cpu_pct", "sound server CPU %"),
                    ("rss_kb_end", "RSS MiB"), ("hwm_kb_end", "peak RSS MiB"),
                    ("redraws_per_s", "redraws/s"), ("write_syscalls_per_s", "writes/s")):
        v = window(res[key], win, k)
        f = window(res[floor], "menu", k)
        p = window(res["gweled"], gwin, k) if gwin else None
        if k in ("rss_kb_end", "hwm_kb_end"):
            v, f, p = [x / 1024 if x is not None else None for x in (v, f, p)]
        rows.append((f"{title}: {unit}", v, f, p))
rows.append(("quit with a sound server (ms)", quit_ms("quit.txt"), quit_ms("floor-quit.txt"),
             quit_ms("gweled-quit.txt")))
fmt = lambda v: "-" if v is None else (f"{v:.2f}" if isinstance(v, float) else str(v))
def ratio(v, f):
    return f"{v / f:.2f}" if v is not None and f else "-"
print(open(f"{out}/load.txt").read().rstrip())
print(f"| figure | {label} | floor | ratio | gweled | gweled ratio |")
print("|---|---|---|---|---|---|")
for name, v, f, p in rows:
    print(f"| {name} | {fmt(v)} | {fmt(f)} | {ratio(v, f)} | {fmt(p) if peer else 'n/a'} | "
          f"{ratio(p, f) if peer else 'n/a'} |")
PYEOF
