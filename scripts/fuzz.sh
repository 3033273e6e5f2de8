#!/usr/bin/env bash
# Builds the fuzz targets (clang-14, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time over its seed
# corpus in fuzz/corpus/<target>/. New corpus entries, crash inputs and the
# logs go to a scratch folder, never into the repository. Fails when a target
# crashes, hangs or breaks one of its properties.
#
#   scripts/fuzz.sh [-j JOBS] [-s SCRATCH] [SECONDS] [TARGET...]
#
# SECONDS per target (default 60); JOBS targets at once (default 1); SCRATCH
# is kept between runs, so that a later run goes on from the corpus an earlier
# one grew (default: a new temporary folder). Without TARGET names every
# target runs.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=1
scratch=""
while getopts "j:s:" option; do
  case "$option" in
    j) jobs="$OPTARG" ;;
    s) scratch="$OPTARG" ;;
    *) echo "usage: $0 [-j JOBS] [-s SCRATCH] [SECONDS] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
seconds="${1:-60}"
shift || true

build=build/fuzzers
# An input that runs longer than this counts as a hang; memory beyond the
# limit counts as a finding too.
libfuzzer_options=(-timeout=30 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1)

scripts/install-dependencies.sh
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for folder in fuzz/corpus/*/; do
    targets+=("$(basename "$folder")")
  done
fi
scratch="${scratch:-$(mktemp -d "${TMPDIR:-/tmp}/tavrion-fuzz.XXXXXX")}"
mkdir -p "$scratch"
echo "Scratch folder: $scratch"

run_target() {
  local target="$1"
  local work="$scratch/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  local dictionary=()
  if [ -f "fuzz/dictionaries/$target.dict" ]; then
    dictionary=(-dict="fuzz/dictionaries/$target.dict")
  fi
  # The scratch corpus comes first: libFuzzer writes new entries there.
  if "$build/fuzzers/$target" "$work/corpus" "fuzz/corpus/$target" \
      -max_total_time="$seconds" -artifact_prefix="$work/artifacts/" \
      "${libfuzzer_options[@]}" "${dictionary[@]}" >"$work/log" 2>&1; then
    echo "passed" >"$work/result"
  else
    echo "FAILED" >"$work/result"
  fi
}

running=0
for target in "${targets[@]}"; do
  if [ ! -x "$build/fuzzers/$target" ]; then
    echo "No fuzz target named $target" >&2
    exit 2
  fi
  echo "Fuzzing $target for ${seconds}s"
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
printf '\n%-28s %8s %12s %14s %6s  %s\n' target seconds executions corpus edges result
for target in "${targets[@]}"; do
  work="$scratch/$target"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  # libFuzzer's own figures from its last status line: the inputs it keeps
  # (and their size) and the code edges they cover.
  corpus=$(grep -oE 'corp: [0-9]+/[0-9]+[a-zA-Z]*' "$work/log" | tail -1 | cut -d' ' -f2)
  edges=$(grep -oE 'cov: [0-9]+' "$work/log" | tail -1 | cut -d' ' -f2)
  result=$(cat "$work/result")
  printf '%-28s %8s %12s %14s %6s  %s\n' "$target" "$seconds" "${executions:-?}" "${corpus:-?}" \
    "${edges:-?}" "$result"
  if [ "$result" != "passed" ]; then
    status=1
    echo "--- $target: $work/log" >&2
    grep -E -A12 'ERROR|broken property|runtime error|SUMMARY' "$work/log" | head -40 >&2 || true
    ls "$work/artifacts" >&2
  fi
done
exit "$status"
