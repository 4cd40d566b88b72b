#!/usr/bin/env bash
# Autoplay plays levels 1-20 ROUNDS times over in one game, offline from a fresh data folder:
# the board rules checked at every rest, a memory line every 100 levels, and in a sanitizer
# build LeakSanitizer at the exit. Prints the memory lines, the summary and any sanitizer report.
# Usage: soak.sh BINARY OUT_DIR [ROUNDS]
set -uo pipefail
bin=$1
out=$2
rounds=${3:-100}
rm -rf "$out/soak-data"
mkdir -p "$out"
"$bin" --headless --autoplay 1-20 --repeat "$rounds" --seed "${SOAK_SEED:-1}" \
  --data-dir "$out/soak-data" --server-host http://127.0.0.1:9 --content-host http://127.0.0.1:9 \
  >"$out/soak.out" 2>"$out/soak.log"
rc=$?
grep -E '^(memory|autoplay):' "$out/soak.out"
grep -A20 -E 'ERROR: (Address|Leak)Sanitizer|runtime error|autoplay: level' "$out/soak.log" | head -80
echo "soak: exit $rc; every line is in $out/soak.out, the game's log in $out/soak.log"
exit $rc
