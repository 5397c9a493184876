#!/usr/bin/env bash
# Books in other scripts: `cantorel-cli build` (with the PDF) of a 100-song
# Cyrillic book and a 100-song Greek book, built by pdflatex, and a 100-song
# book of twelve scripts, built by lualatex, beside the same book in Latin
# letters, built by pdflatex. Each
# book is built twice in a row: the first time with an empty font cache
# (lualatex's first run on a computer: it makes its font names database),
# the second with the cache that the first made.
#
# usage: bench/bench_scripts.sh [CANTOREL_CLI [BASELINE_CLI]]
#   BASELINE_CLI  another build of the tool (for example one of the main
#                 branch): its time on the Latin book is given beside
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cli=$(realpath "${1:-$here/../build/cantorel-cli}")
[ -x "$cli" ] || { echo "no cantorel-cli at $cli" >&2; exit 1; }
baseline=${2:+$(realpath "$2")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A project of 100 songs of 22 lines in the script $1 (latin, cyrillic or
# mixed: the twelve scripts in turn), every 4th with chord figures.
generate() {
    python3 - "$1" <<'EOF'
import sys
lines = {
    "latin": ("Walking down the river road with all the town", "singing with the morning light"),
    "cyrillic": ("Калинка, калинка, калинка моя", "В саду ягода малинка, малинка моя"),
    "greek": ("Η θάλασσα τραγουδά στο φως", "του φεγγαριού και του ανέμου"),
    "hebrew": ("שלום שלום חברים נשיר", "יחד בערב עד הבוקר"),
    "arabic": ("يا قمر الليل غني معنا", "الليلة حتى الصباح"),
    "armenian": ("Արևը ծագում է սարերի", "վրա և երգում ենք"),
    "georgian": ("მზე ამოდის მთების თავზე", "და ჩვენ ვმღერით ერთად"),
    "devanagari": ("चाँद की रात है गीत", "गाओ साथ साथ सब"),
    "thai": ("ดวงจันทร์ ส่องแสง ยามค่ำ", "เรา ร้องเพลง ด้วยกัน"),
    "chinese": ("好一朵 美丽的 茉莉花", "芬芳 美丽 满枝桠"),
    "japanese": ("さくら さくら やよいの 空は", "見わたす 限り"),
    "korean": ("아리랑 아리랑 아라리요", "아리랑 고개로 넘어간다"),
}
kind = sys.argv[1]
order = [k for k in lines if k != "latin"]
prog = ["Am F C G", "Em C G D", "Dm Bb F C", "G Em C D7"]
out = ["PROJECT_BEGIN\nOPTIONS_BEGIN\nCH:0\nONLYC:1\nONLYW:0\nNAME:bench.tex\nTRANSP:0\nOPTIONS_END\n"]
for s in range(1, 101):
    script = kind if kind != "mixed" else order[s % len(order)]
    a, b = lines[script]
    c = prog[s % 4].split()
    title = "%s %d" % (a.split()[0], s)
    out.append("SONG_BEGIN\nOPTIONS_BEGIN\nCH:%d\nONLYC:-1\nONLYW:-1\nTRANSP:-1\n" % (1 if s % 4 == 0 else -1))
    out.append("TITLE:%s\nCOPY:Public domain\nKEY:Am\nAUT:Bench Band\nLIC:\nSCRIPT:\nOPTIONS_END\n" % title)
    out.append("TITLE:%s\nAUTHOR:Bench Band\nTEXT:%s  %s  %s  %s\n\n" % (title, c[0], c[1], c[2], c[3]))
    for v in range(5):
        out.append("%s              %s            %s\n%s\n%s                      %s\n%s\n\n"
                   % (c[0], c[1], c[2], a, c[3], c[0], b))
    out.append("SONG_END\n")
out.append("PROJECT_END\n")
sys.stdout.write("".join(out))
EOF
}

# Seconds of one build in folder $1 with the font cache $2 (by the tool $3).
build() {
    local t0 t1
    t0=$(date +%s.%N)
    (cd "$1" && TEXMFCACHE="$2" TEXMFVAR="$2" "${3:-$cli}" build book.ctp >out.txt 2>&1) ||
        { echo "the build in $1 failed:" >&2; tail -20 "$1/out.txt" >&2; exit 1; }
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }'
}

printf "%-10s %-9s %10s %11s %6s %9s\n" book engine "first s" "second s" pages "PDF KB"
for kind in latin cyrillic greek mixed; do
    dir="$work/$kind"
    cache="$work/cache-$kind"
    mkdir -p "$dir" "$cache"
    generate "$kind" >"$dir/book.ctp"
    cp "$here/../examples/chords.txt" "$dir/"
    first=$(build "$dir" "$cache")
    second=$(build "$dir" "$cache")
    engine=$(grep -o "executing [a-z]*latex" "$dir/out.txt" | cut -d' ' -f2)
    pages=$(pdfinfo "$dir/bench.pdf" | awk '/^Pages:/ { print $2 }')
    kb=$(( $(stat -c %s "$dir/bench.pdf") / 1024 ))
    printf "%-10s %-9s %10s %11s %6s %9s\n" "$kind" "$engine" "$first" "$second" "$pages" "$kb"
done
if [ -n "$baseline" ]; then
    dir="$work/latin"
    first=$(build "$dir" "$work/cache-latin" "$baseline")
    second=$(build "$dir" "$work/cache-latin" "$baseline")
    printf "%-10s %-9s %10s %11s   (%s)\n" latin pdflatex "$first" "$second" "$baseline"
fi
