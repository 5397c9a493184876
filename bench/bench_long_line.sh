#!/usr/bin/env bash
# Long one-line sheets: `cantorel-cli song` on a single line of N chords
# ("Am7b5 G G G ..."; Am7b5 makes it a line that extended chord names would
# read as chords, so the left-out check looks at every chord) and on a
# one-line sheet of about 6.4 MB of such names, with extended chord names off
# and on.
# Prints the processor time (user + system) and the peak memory of each run.
# Target: linear in the length of the line; 160,000 chords in well under a
# second either way.
# Usage: bench/bench_long_line.sh build/cantorel-cli [CHORDS...]
set -euo pipefail
cli=$(realpath "$1")
shift
counts=("${@:-10000 40000 160000}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
if [ -f "$(dirname "$cli")/../examples/chords.txt" ]; then
    cp "$(dirname "$cli")/../examples/chords.txt" .
fi
line() {  # N: one line of N chords
    python3 -c "import sys; n=int(sys.argv[1]); sys.stdout.write('Am7b5 ' + 'G ' * (n - 1) + '\n')" "$1"
}
run() {  # NAME SHEET FLAGS...
    local name=$1 sheet=$2
    shift 2
    /usr/bin/time -f "%U %S %M" -o time.txt "$cli" song "$sheet" out.tex "$@" 2>/dev/null >/dev/null || true
    read -r user sys peak < time.txt
    printf '%-34s %8s MB %8.2f s %8.1f MB\n' "$name" \
        "$(awk -v b="$(stat -c %s "$sheet")" 'BEGIN { printf "%.2f", b / 1e6 }')" \
        "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" \
        "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
}
printf '%-34s %11s %10s %11s\n' "sheet" "size" "cpu" "peak"
for n in ${counts[*]}; do
    line "$n" > "chords-$n.txt"
    run "$n chords, extended names off" "chords-$n.txt"
    run "$n chords, extended names on" "chords-$n.txt" --extended-chords
    run "$n chords, text lines on" "chords-$n.txt" --text-lines
done
python3 -c "
import random, sys
random.seed(1)
names = ['Am7b5', 'G', 'C6', 'F#m', 'Dsus4', 'x2', 'Bbmaj7', 'E']
out = []
size = 0
while size < 6400000:
    out.append(random.choice(names))
    size += len(out[-1]) + 1
sys.stdout.write(' '.join(out) + '\\n')
" > big-line.txt
run "6.4 MB line, extended names off" big-line.txt
run "6.4 MB line, extended names on" big-line.txt --extended-chords
