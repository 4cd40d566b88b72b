#!/usr/bin/env bash
# Measures the desktop game the way a player meets it, beside Gweled (a GTK match-3) when that
# is installed: each under a private Xvfb with SDL's software renderer and a private
# PulseAudio null sink, through the workplace tool measure-desktop-app.sh ($MEASURE_TOOL).
#
#   launch -> first frame    median of RUNS start-ups (first non-uniform picture on screen)
#   idle CPU, RSS, redraws   over SECONDS on the menu, the level map and a still board, and
#                            the board apart: 7 s before its hint, SECONDS with it showing
#   quit                     SIGTERM -> process gone, with the sound server, median of 3
#
# Measurement tools, not build dependencies (Debian):
#   apt-get install xvfb xdotool imagemagick python3-xlib pulseaudio gweled
#
# Usage: bench/measure.sh [-r RUNS] [-t SECONDS] [-o DIR] [-n LABEL] [-G] [BUILD_DIR]
#   BUILD_DIR  a build tree with src/orbelle and tools/server/orbelle-server
#              (default: build/release)
#   -G         skip Gweled
# The game downloads its level list from the reference content server, started here on a free
# loopback port, as `make run` does, so the first start is the online one a player meets.
set -euo pipefail

RUNS=10
SECONDS_IDLE=20
OUT=""
LABEL=orbelle
PEER=1
while getopts "r:t:o:n:Gh" opt; do
  case $opt in
    r) RUNS=$OPTARG ;;
    t) SECONDS_IDLE=$OPTARG ;;
    o) OUT=$OPTARG ;;
    n) LABEL=$OPTARG ;;
    G) PEER=0 ;;
    *) sed -n '2,19p' "$0"; exit 0 ;;
  esac
done
shift $((OPTIND - 1))
HERE="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(readlink -f "${1:-$HERE/build/release}")"
GAME="$BUILD/src/orbelle"
SERVER="$BUILD/tools/server/orbelle-server"
# The workplace measuring tool, beside the repository unless MEASURE_TOOL names it.
TOOL="${MEASURE_TOOL:-$HERE/../shared/tools/measure-desktop-app.sh}"
for f in "$GAME" "$SERVER" "$TOOL"; do
  [ -x "$f" ] || { echo "measure: $f is missing (make build first)" >&2; exit 2; }
done
for t in Xvfb xdotool python3 pulseaudio; do
  command -v "$t" >/dev/null || { echo "measure: needs $t (see the header)" >&2; exit 2; }
done
OUT="${OUT:-$HERE/build/measure-$LABEL-$(date +%Y%m%d-%H%M%S)}"
mkdir -p "$OUT"
OUT="$(readlink -f "$OUT")"

PIDS=()
cleanup() {
  for p in "${PIDS[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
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

echo "measure: $GAME -> $OUT" >&2
# Start-up runs, the menu and the level map.
"$TOOL" -n "$LABEL-map" -o "$OUT/map" -r "$RUNS" -w 1 -R 1 -t "$SECONDS_IDLE" -s 5 "${ENV[@]}" \
  -b "$TO_MAP" -- "$GAME" "${GAME_ARGS[@]}" >"$OUT/map.log" 2>&1
# A still board (its menu window is not used). Its hint comes 12 s after it opens and pulses
# from then on, so the 20 s of "still board" hold both; the two runs after it take them apart:
# 7 s of the board before its hint, and 20 s with the hint showing.
"$TOOL" -n "$LABEL-board" -o "$OUT/board" -r 1 -w 0 -R 1 -t "$SECONDS_IDLE" -s 5 "${ENV[@]}" \
  -b "$TO_BOARD" -- "$GAME" "${GAME_ARGS[@]}" >"$OUT/board.log" 2>&1
"$TOOL" -n "$LABEL-prehint" -o "$OUT/prehint" -r 1 -w 0 -R 1 -t 7 -s 1 "${ENV[@]}" \
  -b "$TO_BOARD" -- "$GAME" "${GAME_ARGS[@]}" >"$OUT/prehint.log" 2>&1
"$TOOL" -n "$LABEL-hint" -o "$OUT/hint" -r 1 -w 0 -R 1 -t "$SECONDS_IDLE" -s 1 "${ENV[@]}" \
  -b "$TO_BOARD sleep:12" -- "$GAME" "${GAME_ARGS[@]}" >"$OUT/hint.log" 2>&1

# Quit with a sound server: SIGTERM to gone.
quit_times() {
  local n=91 xpid apid rundir sock
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  PIDS+=($xpid)
  rundir="$(mktemp -d -t mq.XXXXXX)"
  sock="$rundir/pulse.sock"
  HOME="$rundir" XDG_RUNTIME_DIR="$rundir" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --log-target=stderr --log-level=error -L "module-null-sink sink_name=nullsink" \
    -L "module-native-protocol-unix socket=$sock auth-anonymous=1" >/dev/null 2>&1 &
  apid=$!
  PIDS+=($apid)
  for _ in $(seq 50); do
    [ -S "$sock" ] && DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
  for _ in 1 2 3; do
    DISPLAY=":$n" HOME="$rundir" XDG_RUNTIME_DIR="$rundir" PULSE_SERVER="unix:$sock" \
      SDL_RENDER_DRIVER=software "$@" >"$rundir/app.log" 2>&1 &
    local pid=$!
    sleep 4
    local t0 t1
    t0=$(date +%s%N)
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000))
  done
  kill "$apid" "$xpid" 2>/dev/null || true
  wait "$apid" "$xpid" 2>/dev/null || true
  rm -rf "$rundir"
}
quit_times "$GAME" "${GAME_ARGS[@]}" >"$OUT/quit.txt"

HAVE_PEER=0
if [ "$PEER" = 1 ] && [ -x /usr/games/gweled ]; then
  HAVE_PEER=1
  # Its welcome page, then a board ("Normal").
  "$TOOL" -n gweled -o "$OUT/gweled" -r "$RUNS" -w 1 -R 1 -t "$SECONDS_IDLE" -s 5 \
    -b "click:52,178 sleep:3" -- /usr/games/gweled >"$OUT/gweled.log" 2>&1 || true
  quit_times /usr/games/gweled >"$OUT/gweled-quit.txt"
fi

python3 - "$OUT" "$LABEL" "$HAVE_PEER" <<'PYEOF'
import json, statistics, sys
out, label, peer = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
def load(d):
    try:
        return json.load(open(f"{out}/{d}/results.json"))
    except OSError:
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
m, b, bs, bh = load("map"), load("board"), load("prehint"), load("hint")
g = load("gweled") if peer else None
def startup(res):
    return med([r["first_paint_ms"] for r in res["startup_runs"]]) if res else None
rows = [("launch -> first frame (ms)", startup(m), startup(g))]
for title, res, win in (("menu", m, "menu"), ("level map", m, "board"), ("still board", b, "board"),
                        ("board before its hint (7 s)", bs, "board"),
                        ("board with its hint", bh, "board")):
    gw = {"menu": "menu", "still board": "board"}.get(title)
    for key, unit in (("cpu_pct", "CPU %"), ("audio_server_cpu_pct", "sound server CPU %"),
                      ("rss_kb_end", "RSS MB"), ("redraws_per_s", "redraws/s"),
                      ("write_syscalls_per_s", "writes/s")):
        v = window(res, win, key)
        p = window(g, gw, key) if gw else None
        if key == "rss_kb_end":
            v = v / 1024 if v is not None else None
            p = p / 1024 if p is not None else None
        rows.append((f"{title}: {unit}", v, p))
rows.append(("quit with a sound server (ms)", quit_ms("quit.txt"), quit_ms("gweled-quit.txt")))
fmt = lambda v: "-" if v is None else (f"{v:.2f}" if isinstance(v, float) else str(v))
print(f"| figure | {label} | gweled |")
print("|---|---|---|")
for name, v, p in rows:
    print(f"| {name} | {fmt(v)} | {fmt(p) if peer else 'n/a'} |")
PYEOF
