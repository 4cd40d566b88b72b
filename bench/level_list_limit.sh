#!/usr/bin/env bash
# A level list one past the limit: orbelle-server serves a downloadable list that, with the 20
# built-in levels, makes LEVELS levels in all (default 1,001, one past the 1,000 the sync service
# takes in a level string). A fresh device starts once (the list is downloaded, or refused),
# then plays level 1 by autoplay and quits, which uploads its progress. Prints what the game
# said of the list, how many levels its map showed, and what the service did with the uploads.
#
#   bench/level_list_limit.sh build/release/src/orbelle build/release/tools/server/orbelle-server [LEVELS]
set -u
game=${1:?usage: level_list_limit.sh GAME SERVER [LEVELS]}
server=${2:?usage: level_list_limit.sh GAME SERVER [LEVELS]}
levels=${3:-1001}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# The list: the built-in 20 come first in the game, so it holds LEVELS - 20 entries.
mkdir -p "$work/content/GameConfig/Vantacrest"
python3 - "$work/content/GameConfig/Vantacrest/levels.txt" $((levels - 20)) <<'EOF'
import json, sys
entries = [{"W": 1, "F": "Level%d" % (21 + k)} for k in range(int(sys.argv[2]))]
open(sys.argv[1], "w").write(json.dumps({"Version": 9, "Levels": entries}))
EOF
read -r sync content < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
"$server" --sync-port "$sync" --content-port "$content" --data "$work/server" \
  --content "$work/content" > "$work/server.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q "content" "$work/server.log" 2>/dev/null && break
  sleep 0.1
done
sleep 0.5
hosts=(--server-host http://127.0.0.1/ --sync-port "$sync" --content-host "http://127.0.0.1:$content/")

"$game" --headless --frames 300 --data-dir "$work/device" "${hosts[@]}" > "$work/first.log" 2>&1
"$game" --headless --autoplay 1-1 --seed 5 --data-dir "$work/device" "${hosts[@]}" \
  > "$work/second.log" 2>&1
echo "list served: $((levels - 20)) entries, $levels levels with the built-in ones"
echo "first start:"
grep -E "level list of|UpdateView===level list|host: message" "$work/first.log" | sed 's/^/  /'
echo "second start:"
grep -q "LevelPage===levels" "$work/second.log" ||
  echo "  no list in the cache: the map holds the 20 built-in levels"
grep -E "LevelPage===levels|^level 1:|refuses|upload dropped" "$work/second.log" | sed 's/^/  /'
echo "sync service: $(grep -c 'upload app 27' "$work/server.log") uploads applied," \
  "$(grep -cE '400|more than 1000 levels' "$work/server.log") refused"
grep -E "more than 1000 levels" "$work/server.log" | head -3 | sed 's/^/  /'
