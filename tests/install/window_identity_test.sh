#!/usr/bin/env bash
# The game's window under a virtual display: its class is the application id, so desktops match
# it to the installed entry, and it carries the game's icon.
#   window_identity_test.sh GAME_BINARY
set -euo pipefail

game=$1
for tool in Xvfb xprop xwininfo; do
  if ! command -v "$tool" > /dev/null; then
    echo "window identity test: skipped, no $tool (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

tmp=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "window identity test: $*" >&2
  [ -f "$tmp/game.log" ] && cat "$tmp/game.log" >&2
  exit 1
}

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 5 -screen 0 1366x768x24 -nolisten tcp 5> "$tmp/display" 2> "$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
[ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=":$(head -n1 "$tmp/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_VIDEO_X11_WMCLASS

# Long enough to look at; killed once seen.
"$game" --frames 6000 --data-dir "$tmp/data" --server-host http://127.0.0.1:9 \
  --content-host http://127.0.0.1:9 > "$tmp/game.log" 2>&1 &
game_pid=$!
window=""
for _ in $(seq 200); do
  window=$(xwininfo -root -tree 2> /dev/null | awk '/"Orbelle"/ {print $1; exit}')
  [ -n "$window" ] && break
  kill -0 "$game_pid" 2> /dev/null || fail "the game ended before its window showed"
  sleep 0.1
done
[ -n "$window" ] || fail "no window named Orbelle"

class=$(xprop -id "$window" WM_CLASS)
[[ $class == *'"io.github.orbelle.Orbelle", "io.github.orbelle.Orbelle"'* ]] ||
  fail "window class: $class"
# _NET_WM_ICON starts with the icon's width and height. The game sets it just after the window
# shows, so a busy machine may list the window first.
for _ in $(seq 50); do
  icon=$(xprop -id "$window" -len 16 -f _NET_WM_ICON 32c _NET_WM_ICON)
  [[ $icon == *"= 256, 256"* ]] && break
  sleep 0.1
done
[[ $icon == *"= 256, 256"* ]] || fail "window icon: $icon"
echo "window identity test: class and icon set on window $window ($DISPLAY)"
