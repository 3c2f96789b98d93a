#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 14 (ASan and UBSan on), replays each
# target's committed corpus, then fuzzes each for a bounded time. Any crash,
# leak, sanitizer finding or broken property fails the script.
#   fuzz/run.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build-fuzz

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DGRIDPOLY_BUILD_FUZZ=ON \
  -DGRIDPOLY_BUILD_TESTS=OFF -DGRIDPOLY_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"

summary=()
for target in options_fuzz run_fuzz tiff_fuzz insertion_fuzz shape_fuzz; do
  binary="$build/fuzz/$target"
  corpus="fuzz/${target%_fuzz}_corpus"
  # New inputs go to a scratch corpus; the committed one stays as it is.
  work="$build/fuzz/$target.work"
  mkdir -p "$work"
  log="$build/fuzz/$target.log"
  "$binary" "$corpus"/* >"$log" 2>&1 || { cat "$log"; echo "$target: corpus replay failed" >&2; exit 1; }
  status=0
  "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/$target-" "$work" "$corpus" >"$log" 2>&1 || status=$?
  grep -E '^(#[0-9]+ +(INITED|DONE)|Done|==[0-9]+==|SUMMARY|broken)' "$log" || true
  [ "$status" -eq 0 ] || { tail -n 60 "$log"; echo "$target: fuzzing failed, see $log" >&2; exit 1; }
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz/$target.log")
  summary+=("$target: $runs executions in ${seconds} s")
done
printf '%s\n' "${summary[@]}"
