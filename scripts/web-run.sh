#!/usr/bin/env bash
# Plays the browser build online on this machine: starts orbelle-server on loopback with the
# shipped content, allowed to answer the page's scripts (its replies carry
# Access-Control-Allow-Origin for the page's origin alone), serves the page on loopback and
# prints the address to open. Ctrl+C stops both.
#
#   scripts/web-run.sh PAGE_DIR NATIVE_BUILD_DIR
#
# ORBELLE_WEB_PORT (default 8000) is the page's port; the game talks to its usual ports 7538
# (sync) and 7539 (content), as the desktop game does.
set -euo pipefail

page=$(cd "${1:?usage: web-run.sh PAGE_DIR NATIVE_BUILD_DIR}" && pwd)
build=${2:?usage: web-run.sh PAGE_DIR NATIVE_BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
server="$build/tools/server/orbelle-server"
web_port=${ORBELLE_WEB_PORT:-8000}
origin="http://127.0.0.1:$web_port"
log="$build/orbelle-server-web.log"

listening() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}
for port in 7538 7539 "$web_port"; do
  if listening "$port"; then
    echo "web-run: port $port on 127.0.0.1 is taken" >&2
    exit 1
  fi
done

pids=()
stop() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$server" --bind 127.0.0.1 --content "$build/tools/server/content" \
  --config "$here/online-config.json" --allow-origin "$origin" >"$log" 2>&1 &
pids+=($!)
python3 -m http.server "$web_port" --bind 127.0.0.1 --directory "$page" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do
  if listening 7538 && listening 7539 && listening "$web_port"; then
    echo "web-run: open $origin/index.html (orbelle-server log: $log; Ctrl+C stops)"
    wait
    exit 0
  fi
  sleep 0.1
done
echo "web-run: orbelle-server or the page server did not start (see $log)" >&2
exit 1
