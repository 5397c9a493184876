#!/usr/bin/env bash
# ChordPro import and export of inputs that were once quadratic or never
# ended, at 1, 2.5 and 10 MB: time and peak memory of `cantorel-cli import`
# into a new project and of `cantorel-cli export` of that project.
#
# usage: bench/bench_chordpro.sh [CANTOREL_CLI] [SIZES_MB...]
#   CANTOREL_CLI  the tool to measure (default build/cantorel-cli)
#   SIZES_MB      sizes of each input (default 1 2.5 10)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cli=$(realpath "${1:-$here/../build/cantorel-cli}")
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(1 2.5 10)
[ -x "$cli" ] || { echo "no cantorel-cli at $cli" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs GNU time (apt-get install -y time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Writes input $1 of about $2 bytes to the file $3.
make_input() {
    python3 - "$1" "$2" "$3" <<'PY'
import sys
kind, size, path = sys.argv[1], int(float(sys.argv[2])), sys.argv[3]
def repeat(unit, head=""):
    return head + unit * max(1, (size - len(head)) // len(unit))
text = {
    "touching-chords": lambda: repeat("C C/GC C\nwnF#me g\n"),
    "transposed-brackets": lambda: repeat("[C][C][C][C][C]]aaaaaaa[a\n", "{transpose: 1}\n"),
    "open-brackets": lambda: "[" * (size - 2) + "]\n",
    "many-chords": lambda: repeat("[C]aaa ") + "\n",
    "decomposed-accent": lambda: repeat("[C]aaa ", "e\u0301") + "\n",
}[kind]()
open(path, "w", encoding="utf-8").write(text)
PY
}

# "cpu_seconds peak_kb" of one run of a command that must exit with status
# 0 (processor time, user and system: wall time on a shared machine says
# more about the other load than about the program).
measure() {
    /usr/bin/time -f "%U %S %M" -o time.txt "$@" >/dev/null 2>run.err || { tail -3 run.err >&2; exit 1; }
    awk '{ printf "%.3f %d\n", $1 + $2, $3 }' < <(tail -1 time.txt)
}

printf '| input | MB | import cpu s | import peak MB | export cpu s | export peak MB |\n'
printf '|---|---:|---:|---:|---:|---:|\n'
# KINDS="many-chords ..." measures only those inputs.
for kind in ${KINDS:-touching-chords transposed-brackets open-brackets many-chords decomposed-accent}; do
    for mb in "${sizes[@]}"; do
        bytes=$(awk -v m="$mb" 'BEGIN { printf "%d", m * 1000000 }')
        make_input "$kind" "$bytes" "$kind.txt"
        rm -rf book.ctp out
        read -r is ik < <(measure "$cli" import book.ctp "$kind.txt")
        read -r es ek < <(measure "$cli" export book.ctp out)
        awk -v k="$kind" -v m="$mb" -v is="$is" -v ik="$ik" -v es="$es" -v ek="$ek" \
            'BEGIN { printf "| %s | %s | %s | %.1f | %s | %.1f |\n", k, m, is, ik / 1024, es, ek / 1024 }'
    done
done
