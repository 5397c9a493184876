#!/usr/bin/env bash
# Installs what is missing, builds Cantorel and runs every test: the whole
# suite (window tests on a virtual display), then the core and its tests again
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
export NO_AT_BRIDGE=1
if [ -n "${DISPLAY:-}" ]; then
  ctest --test-dir build --output-on-failure -j"$jobs"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j"$jobs"
fi

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCANTOREL_GUI=OFF -DCANTOREL_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# A short fuzzing smoke run of every target on its seed corpus.
bash tests/fuzz/run.sh 30
