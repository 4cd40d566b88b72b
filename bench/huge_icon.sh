#!/usr/bin/env bash
# A huge promotion icon from the content server: a 4096 x 4096 PNG of a hundred-odd KB,
# announced by the sync service as the reference server announces one. The game runs in a
# private Xvfb (software renderer, no sound device) for SECONDS at its first start, which
# learns of the icon, at its second, which downloads it, and at RUNS - 1 later starts, which
# read it from the download cache; 2 s in, HELP is pressed, and the help page shows the icon (the menu asks for it before the sync
# service has answered). For each start:
#   longest_busy_ms  the longest stretch in which the game's frame thread never waited (its
#                    state polled every millisecond): a frame that long froze the window
#   peak_mib         VmHWM at the end
#
# Needs (Debian): xvfb, xdotool, imagemagick, python3.
# Usage: bench/huge_icon.sh [-r RUNS] [-t SECONDS] [BUILD_DIR]   (default build/release)
set -euo pipefail

RUNS=3
SECS=6
while getopts "r:t:h" opt; do
  case $opt in
    r) RUNS=$OPTARG ;;
    t) SECS=$OPTARG ;;
    *) sed -n '2,13p' "$0"; exit 0 ;;
  esac
done
shift $((OPTIND - 1))
HERE="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(readlink -f "${1:-$HERE/build/release}")"
GAME="$BUILD/src/orbelle"
SERVER="$BUILD/tools/server/orbelle-server"
for f in "$GAME" "$SERVER"; do
  [ -x "$f" ] || { echo "huge_icon: $f is missing" >&2; exit 2; }
done
WORK="$(mktemp -d -t huge-icon.XXXXXX)"
PIDS=()
cleanup() {
  for p in "${PIDS[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

cp -r "$BUILD/tools/server/content" "$WORK/content"
mkdir -p "$WORK/content/images/icon"
convert -size 4096x4096 xc:'#3050a0' -fill '#f0c020' -draw 'circle 2048,2048 2048,300' \
  -fill '#ffffff' -draw 'rectangle 1700,1900 2400,2200' "PNG32:$WORK/content/images/icon/huge.png"
ICON_BYTES=$(stat -c %s "$WORK/content/images/icon/huge.png")
sed -e 's/"FlowTuiIcon": "[^"]*"/"FlowTuiIcon": "huge"/' \
  -e 's/"FlowTuiAppleId": "[^"]*"/"FlowTuiAppleId": "com.example.Huge"/' \
  "$HERE/scripts/online-config.json" >"$WORK/config.json"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
SYNC=$(free_port)
CONTENT=$(free_port)
mkdir -p "$WORK/server"
"$SERVER" --sync-port "$SYNC" --content-port "$CONTENT" --data "$WORK/server" \
  --content "$WORK/content" --config "$WORK/config.json" >"$WORK/server.log" 2>&1 &
PIDS+=($!)
n=91
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1',$CONTENT),0.2)" 2>/dev/null &&
    DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
mkdir -p "$WORK/home"
echo "huge_icon: $GAME, icon 4096 x 4096 in $ICON_BYTES bytes, load: $(uptime)"
for i in $(seq 0 "$RUNS"); do
  case $i in
    0) what="first start (learns of the icon)" ;;
    1) what="second start (downloads the icon)" ;;
    *) what="later start $i (the icon from the cache)" ;;
  esac
  DISPLAY=":$n" HOME="$WORK/home" SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
    GAME_LOG="$WORK/game.log" python3 - "$SECS" "$what" "$GAME" --server-host "http://127.0.0.1/" --sync-port "$SYNC" \
    --content-host "http://127.0.0.1:$CONTENT/" <<'PYEOF'
import signal, subprocess, sys, time
secs, what, cmd = float(sys.argv[1]), sys.argv[2], sys.argv[3:]
import os
log = open(os.environ.get("GAME_LOG", os.devnull), "a")
p = subprocess.Popen(cmd, stdout=log, stderr=log)
t0 = time.monotonic()
longest, since, peak = 0.0, None, 0
clicked = False
while time.monotonic() - t0 < secs and p.poll() is None:
    if not clicked and time.monotonic() - t0 > 2.0:
        clicked = True
        wins = subprocess.run(["xdotool", "search", "--pid", str(p.pid)], capture_output=True,
                              text=True).stdout.split()
        if wins:
            subprocess.run(["xdotool", "mousemove", "--window", wins[-1], "240", "575",
                            "click", "1"], check=False)
    try:
        stat = open(f"/proc/{p.pid}/task/{p.pid}/stat").read()
        state = stat[stat.rindex(")") + 2]
        for line in open(f"/proc/{p.pid}/status"):
            if line.startswith("VmHWM:"):
                peak = int(line.split()[1])
    except OSError:
        break
    now = time.monotonic()
    if state == "R":
        since = now if since is None else since
        longest = max(longest, now - since)
    else:
        since = None
    time.sleep(0.001)
p.send_signal(signal.SIGTERM)
p.wait()
print(f"{what}: longest_busy_ms {longest * 1000:.0f}  peak_mib {peak / 1024:.1f}")
PYEOF
done
grep -h "FlowAds\|icon\|image" "$WORK/game.log" | sort | uniq -c | head -5 || true
ls "$WORK/home/.local/share/orbelle/Resources/" 2>/dev/null | grep -q huge &&
  python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print('cached icon:', *struct.unpack('>II', d[16:24]), 'pixels,', len(open(sys.argv[1],'rb').read()), 'bytes')" \
    "$WORK/home/.local/share/orbelle/Resources/huge.png" || echo "cached icon: none"
