#!/usr/bin/env bash
# Plays the game online on this machine: starts orbelle-server on loopback with the shipped
# content (levels 21-40, a promotion app and its icon), runs the game against it and stops the
# server when the game ends. When a port is taken or the server does not come up, one line
# says so and the game plays offline.
#
#   scripts/run-online.sh BUILD_DIR [game options...]
#
# ORBELLE_SYNC_PORT / ORBELLE_CONTENT_PORT (default 7538 / 7539) choose the ports,
# ORBELLE_SERVER_DATA the server's data folder (default: its own, under ~/.local/share).
set -uo pipefail

build=${1:?usage: run-online.sh BUILD_DIR [game options...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
game="$build/src/orbelle"
server="$build/tools/server/orbelle-server"
content="$build/tools/server/content"
config="$here/online-config.json"
sync_port=${ORBELLE_SYNC_PORT:-7538}
content_port=${ORBELLE_CONTENT_PORT:-7539}
log="$build/orbelle-server.log"

# True when something accepts connections on the loopback port.
listening() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

offline() {
  echo "run-online: $1; the game plays offline" >&2
  shift
  # Nothing listens on the discard port: every request fails at once.
  exec "$game" --sync-port 9 --content-host http://127.0.0.1:9/ "$@"
}

if [ ! -x "$game" ]; then
  echo "run-online: no game at $game (make build first)" >&2
  exit 1
fi
if [ ! -x "$server" ]; then
  offline "no server at $server" "$@"
fi
for port in "$sync_port" "$content_port"; do
  if listening "$port"; then
    offline "port $port on 127.0.0.1 is taken" "$@"
  fi
done

server_args=(--bind 127.0.0.1 --sync-port "$sync_port" --content-port "$content_port"
  --content "$content" --config "$config")
if [ -n "${ORBELLE_SERVER_DATA:-}" ]; then
  server_args+=(--data "$ORBELLE_SERVER_DATA")
fi
"$server" "${server_args[@]}" >"$log" 2>&1 &
server_pid=$!

stop_server() {
  if kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
}

# Up when both ports answer; gone when the process ended (a port taken meanwhile, a bad store).
up=0
for _ in $(seq 1 50); do
  if ! kill -0 "$server_pid" 2>/dev/null; then
    break
  fi
  if listening "$sync_port" && listening "$content_port"; then
    up=1
    break
  fi
  sleep 0.1
done
if [ "$up" -ne 1 ]; then
  stop_server
  offline "orbelle-server did not start (see $log)" "$@"
fi

trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
echo "run-online: orbelle-server on 127.0.0.1:$sync_port (sync) and :$content_port (content), log $log" >&2
"$game" --server-host http://127.0.0.1/ --sync-port "$sync_port" \
  --content-host "http://127.0.0.1:$content_port/" "$@"
