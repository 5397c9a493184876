#!/usr/bin/env bash
# Checks that every C++ source follows .clang-format; prints the files that do
# not and exits non-zero. `clang-format -i FILE` puts a file right.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  # Generated tables (scripts/html_entities.py) keep the generator's layout.
  [ "$f" = src/Utilities/htmlentities.cpp ] && continue
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if ((${#bad[@]})); then
  echo "Not formatted (run clang-format -i on them):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "Format: ${#files[@]} files follow .clang-format"
