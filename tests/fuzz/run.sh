#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 30) on
# a copy of its seed corpus. Usage: tests/fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-30}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(translate project dictionary web chordpro)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCANTOREL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t" "$work/$t-artifacts"
  echo "== fuzz_$t for ${seconds}s"
  if ! ./build-fuzz/tests/fuzz/fuzz_"$t" -max_total_time="$seconds" -rss_limit_mb=2048 \
       -timeout=20 -artifact_prefix="$work/$t-artifacts/" -print_final_stats=1 \
       "$work/$t" "$PWD/tests/fuzz/corpus/$t" >"$work/$t.log" 2>&1; then
    status=1
    tail -n 60 "$work/$t.log"
    for a in "$work/$t-artifacts"/*; do [ -e "$a" ] && { echo "input: $a"; od -c "$a" | head -20; }; done
  fi
  grep -E "^Done|stat::number_of_executed_units|stat::peak_rss_mb" "$work/$t.log" || true
done
exit $status
