#!/usr/bin/env bash
# Songbook build benchmark: `cantorel-cli build --no-pdf` of generated
# projects of 10, 100 and 1000 songs (time per song, peak memory), and
# pdflatex on the master document of the same books for comparison; then
# 20,000 songs of one name beside 20,000 distinct names (the " (n)" choice).
#
# usage: bench/bench_build.sh [CANTOREL_CLI] [RUNS]
#   CANTOREL_CLI  the tool to measure (default build/cantorel-cli)
#   RUNS          runs per size; the fastest counts (default 3)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cli=$(realpath "${1:-$here/../build/cantorel-cli}")
runs=${2:-3}
dict="$here/../examples/chords.txt"
[ -x "$cli" ] || { echo "no cantorel-cli at $cli" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs GNU time (apt-get install -y time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A project of $1 songs of 24 lines (all named "Bench Band - Song" when $2 is
# "same"): chord lines over lyric lines, a lone
# chord line, sharps; every 4th song with chord figures, every 3rd transposed.
generate() {
    awk -v n="$1" -v same="${2:-}" 'BEGIN {
        split("Am F C G|Em C G D|F#m D A E|Dm Bb F C|C#m A E B|G Em C D7", prog, "|");
        print "PROJECT_BEGIN\nOPTIONS_BEGIN\nCH:0\nONLYC:1\nONLYW:0\nNAME:bench.tex\nTRANSP:0\nOPTIONS_END";
        for (s = 1; s <= n; s++) {
            ch = (s % 4 == 0) ? 1 : -1; tr = (s % 3 == 0) ? 2 : -1;
            printf "SONG_BEGIN\nOPTIONS_BEGIN\nCH:%d\nONLYC:-1\nONLYW:-1\nTRANSP:%d\n", ch, tr;
            printf "TITLE:Song %d\nCOPY:Public domain\nKEY:Am\nAUT:Bench Band\nLIC:\nSCRIPT:\nOPTIONS_END\n", s;
            if (same == "same") printf "TITLE:Song\nAUTHOR:Bench Band\nTEXT:";
            else printf "TITLE:Song %d\nAUTHOR:Bench Band\nTEXT:", s;
            split(prog[s % 6 + 1], c, " ");
            printf "%s  %s  %s  %s\n\n", c[1], c[2], c[3], c[4];
            for (v = 1; v <= 5; v++) {
                printf "%s              %s            %s\n", c[1], c[2], c[3];
                printf "Walking down the river road, verse %d of song %d\n", v, s;
                printf "%s                      %s\n", c[4], c[1];
                printf "singing with the morning light and all the town\n\n";
            }
            print "SONG_END";
        }
        print "PROJECT_END";
    }'
}

# Prints "seconds peak_kb" of the fastest of $runs runs of a command, run in
# the current folder; $1 is the exit status the command must give.
measure() {
    local want=$1 best="" peak=0 t0 t1 secs kb status
    shift
    for ((r = 0; r < runs; r++)); do
        t0=$(date +%s%N)
        status=0
        /usr/bin/time -f "%M" -o time.txt "$@" >/dev/null 2>run.err || status=$?
        [ "$status" -eq "$want" ] || { cat run.err >&2; exit 1; }
        t1=$(date +%s%N)
        secs=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
        kb=$(tail -1 time.txt)
        if [ -z "$best" ] || awk -v a="$secs" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$secs
        fi
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    echo "$best $peak"
}

# "read KB" is the peak of reading the same project alone (its last line is
# broken, so the tool stops with a format error after reading every song and
# builds nothing); "build KB" is what the build adds on top.
printf "%6s %9s %12s %9s %9s %9s %11s %8s\n" songs "build s" "ms per song" "peak KB" \
    "read KB" "build KB" "pdflatex s" "own/pdf"
declare -A per_song peak
for n in 10 100 1000; do
    mkdir -p "$work/$n" && cd "$work/$n"
    cp "$dict" chords.txt
    generate "$n" >book.ctp
    sed '$s/PROJECT_END/PROJECT_BROKEN/' book.ctp >read.ctp
    read -r secs kb < <(measure 0 "$cli" build book.ctp --no-pdf)
    read -r _ readkb < <(measure 1 "$cli" build read.ctp --no-pdf)
    per_song[$n]=$(awk -v s="$secs" -v n="$n" 'BEGIN { printf "%.3f", s * 1000 / n }')
    peak[$n]=$kb
    pdf="-"
    ratio="-"
    if command -v pdflatex >/dev/null; then
        t0=$(date +%s%N)
        pdflatex -interaction=nonstopmode bench.tex >/dev/null 2>&1 || true
        t1=$(date +%s%N)
        pdf=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
        ratio=$(awk -v s="$secs" -v p="$pdf" 'BEGIN { printf "%.1f%%", 100 * s / p }')
    fi
    printf "%6d %9s %12s %9s %9s %9s %11s %8s\n" "$n" "$secs" "${per_song[$n]}" "$kb" \
        "$readkb" "$((kb - readkb))" "$pdf" "$ratio"
done
awk -v a="${per_song[1000]}" -v b="${per_song[100]}" -v m="${peak[1000]}" -v k="${peak[10]}" 'BEGIN {
    printf "time of 1000 songs / time of 100: %.2f (target at most 12)\n", 10 * a / b;
    printf "peak memory of 1000 songs / of 10: %.2f (target at most 1.5)\n", m / k }'

# Equal names: each song after the first gets the next free " (n)"; the
# choice must cost no more than distinct names do.
n=20000
printf "\n%6s %-16s %9s %12s\n" songs names "build s" "ms per song"
declare -A took
for kind in distinct same; do
    mkdir -p "$work/$kind" && cd "$work/$kind"
    cp "$dict" chords.txt
    generate "$n" "$kind" >book.ctp
    read -r secs _ < <(measure 0 "$cli" build book.ctp --no-pdf)
    took[$kind]=$secs
    printf "%6d %-16s %9s %12s\n" "$n" "$kind" "$secs" \
        "$(awk -v s="$secs" -v n="$n" 'BEGIN { printf "%.3f", s * 1000 / n }')"
done
awk -v a="${took[same]}" -v b="${took[distinct]}" 'BEGIN {
    printf "one name / distinct names: %.2f (target at most 1.5)\n", a / b }'
