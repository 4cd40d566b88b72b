#!/usr/bin/env bash
# Runs libFuzzer targets built in BUILD_DIR for SECONDS each, one after the other:
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]   (targets without the fuzz_ prefix; default all)
# Each keeps its growing corpus in BUILD_DIR/corpus/TARGET, starts from the seeds laid out in
# BUILD_DIR/seeds/TARGET, logs to BUILD_DIR/logs/TARGET.log and leaves any finding in
# BUILD_DIR/artifacts. Stops at the first target that finds something.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
seconds=$2
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(json xml png image level_strings server_form level_file level_list sync_reply cache_name
    recording)
fi

# The seeds of one target: the shipped ones, the built-in and server levels, the server's lists.
lay_seeds() {
  local dir=$build/seeds/$1
  rm -rf "$dir"
  mkdir -p "$dir"
  case $1 in
    xml | level_file) cp resources/Level*.txt tools/server/content/GameConfig/*/Level*.txt "$dir/" ;;
    json) cp fuzz/seeds/level_list/* fuzz/seeds/sync_reply/* "$dir/" ;;
    *) [ ! -d "fuzz/seeds/$1" ] || cp fuzz/seeds/"$1"/* "$dir/" ;;
  esac
  case $1 in
    json | level_list) cp tools/server/content/GameConfig/*/levels.txt "$dir/" ;;
  esac
}

mkdir -p "$build/logs" "$build/artifacts"
printf '%-14s %8s %12s %7s %7s %7s\n' target seconds execs cov ft corpus
for t in "${targets[@]}"; do
  exe=$build/fuzz/fuzz_$t
  [ -x "$exe" ] || { echo "run.sh: no $exe (build the fuzz_all target)" >&2; exit 2; }
  dict=()
  case $t in
    json | level_list | sync_reply) dict=(-dict=fuzz/dict/json.dict) ;;
    xml | level_file) dict=(-dict=fuzz/dict/xml.dict) ;;
  esac
  lay_seeds "$t"
  mkdir -p "$build/corpus/$t"
  log=$build/logs/$t.log
  start=$(date +%s)
  status=0
  "$exe" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "${dict[@]}" \
    "$build/corpus/$t" "$build/seeds/$t" >"$log" 2>&1 || status=$?
  took=$(($(date +%s) - start))
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  printf '%-14s %8s %12s %7s %7s %7s\n' "$t" "$took" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corpus:-?}"
  if [ "$status" -ne 0 ]; then
    echo "run.sh: fuzz_$t found something (exit $status); its log:" >&2
    tail -60 "$log" >&2
    exit 1
  fi
done
