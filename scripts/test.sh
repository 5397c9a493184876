#!/usr/bin/env bash
# Installs what is missing, builds Cantorel and runs every test: the whole
# suite (window tests on a virtual display), the same again built with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, then a short
# run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

# Every C++ source follows .clang-format.
bash scripts/check-format.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCANTOREL_WERROR=ON
cmake --build build -j"$jobs"
export NO_AT_BRIDGE=1
# The window tests need a display: a virtual one when there is none. Every test
# is a process of its own; -noreset keeps the server from resetting whenever
# the last one disconnects, when the next test could not connect.
run_tests() {
  if [ -n "${DISPLAY:-}" ]; then
    ctest --test-dir "$1" --output-on-failure -j"$jobs"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$1" --output-on-failure -j"$jobs"
  fi
}
run_tests build

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCANTOREL_SANITIZE=ON -DCANTOREL_WERROR=ON
cmake --build build-asan -j"$jobs"
# Leaks are reported, except the toolkit's own (see tests/gui/lsan.supp).
export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/gui/lsan.supp"
run_tests build-asan

# A short fuzzing smoke run of every target on its seed corpus.
bash tests/fuzz/run.sh 30
