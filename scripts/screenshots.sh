#!/bin/sh
# Pictures of the main window and the two settings dialogs, saved under docs/.
# Builds nothing: build the window tests first, e.g.
#   cmake -S . -B build && cmake --build build --target gui_tests
# Usage: scripts/screenshots.sh [build folder]    (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tests=$build/tests/gui_tests
if [ ! -x "$tests" ]; then
    echo "no $tests: build the gui_tests target first" >&2
    exit 1
fi
mkdir -p "$root/docs"
CANTOREL_SCREENSHOT_DIR=$root/docs \
    xvfb-run -a -s "-screen 0 1280x900x24" \
    "$tests" --gtest_also_run_disabled_tests --gtest_filter='Screenshots.*'
ls -l "$root/docs"/main-window.png "$root/docs"/song-settings.png "$root/docs"/songbook-settings.png
