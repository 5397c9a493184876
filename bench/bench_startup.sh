#!/usr/bin/env bash
# Start-up benchmark: `cantorel-cli --version` beside `chordii --version` (a
# small ChordPro formatter in C, as a yardstick of a command-line program that
# starts at once), interleaved in one run, best and median of RUNS each.
#
# usage: bench/bench_startup.sh [CANTOREL_CLI] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=$(realpath "${1:-$here/../build/cantorel-cli}")
runs=${2:-200}
command -v chordii >/dev/null || { echo "needs chordii (scripts/install-deps.sh)" >&2; exit 1; }
python3 - "$cli" "$runs" <<'PY'
import subprocess, sys, time, statistics
cli, runs = sys.argv[1], int(sys.argv[2])
cmds = {"cantorel-cli --version": [cli, "--version"], "chordii --version": ["chordii", "--version"]}
times = {k: [] for k in cmds}
for _ in range(runs):
    for name, argv in cmds.items():
        t = time.perf_counter()
        subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        times[name].append((time.perf_counter() - t) * 1000)
for name, ts in times.items():
    print(f"{name:26s} best {min(ts):6.2f} ms  median {statistics.median(ts):6.2f} ms")
a, b = (statistics.median(times[k]) for k in cmds)
print(f"ratio (median) {a / b:.2f}x")
PY
