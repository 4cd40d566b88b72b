#!/usr/bin/env bash
# Two games on one data folder, the way a player gets there (a second start from the menu while
# the first game is still open): the first game plays level 3 in a window under Xvfb, at normal
# speed; while it plays, a second start on the same folder plays levels 1 and 2 headless and
# saves their scores. Prints what each game said and the level scores the folder keeps at the
# end, so a second game's scores lost to the first one's later save show as zeros.
#
#   bench/two_games_one_folder.sh build/release/src/orbelle
#
# Needs xvfb-run (Debian's xvfb) and python3. Offline: both games point at a port that refuses.
set -u
game=${1:?usage: two_games_one_folder.sh GAME_BINARY}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
offline=(--server-host http://127.0.0.1/ --sync-port 9 --content-host http://127.0.0.1:9/)

xvfb-run -a "$game" --autoplay 3-3 --seed 2 --data-dir "$work/data" "${offline[@]}" \
  > "$work/first.out" 2> "$work/first.err" &
first=$!
# The first game is up and has read its saved progress (none yet).
for _ in $(seq 100); do
  [ -e "$work/data/prefs.sqlite" ] && break
  sleep 0.1
done
sleep 2
"$game" --headless --autoplay 1-2 --seed 5 --data-dir "$work/data" "${offline[@]}" \
  > "$work/second.out" 2> "$work/second.err"
second=$?
wait "$first"
echo "first game (window, level 3):"
grep -E '^level ' "$work/first.out" | sed 's/^/  /'
echo "second game (headless, levels 1-2), exit $second:"
grep -E '^level ' "$work/second.out" | sed 's/^/  /'
grep -E '^orbelle: ' "$work/second.err" | sed 's/^/  /'
python3 - "$work/data/prefs.sqlite" <<'EOF'
import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute(
    "SELECT value FROM prefs WHERE key = 'levelScoreString'").fetchone()
scores = (row[0] if row else "").split("|")
print("kept in the folder: level 1 %s, level 2 %s, level 3 %s" % tuple((scores + ["-"] * 3)[:3]))
EOF
