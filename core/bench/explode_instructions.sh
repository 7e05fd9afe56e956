#!/usr/bin/env bash
# Instructions per output byte of the explode decoder and of StormLib's explode, counted by
# callgrind, which gives the same count on a busy machine as on a quiet one:
#   core/bench/explode_instructions.sh BUILD_DIR [STREAM...]
# BUILD_DIR is an optimised build (scripts/build); the streams are named as in the table of
# bench_explode, by default each compressed real save and real-12MB.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bench="$1/core/bench/bench_explode"
[ -x "$bench" ] || bench="$1/bench/bench_explode"
shift
streams=("$@")
if ((${#streams[@]} == 0)); then
    for save in "$root"/tests/data/civ3-saves/*.sav "$root"/tests/data/civ3-saves/*.SAV; do
        [ -f "$save" ] && [ "$(od -An -tx1 -N2 "$save" | tr -d ' ')" = 0006 ] &&
            streams+=("$(basename "$save")")
    done
    streams+=(real-12MB)
fi
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
printf '%-14s %12s %12s %8s\n' stream ours StormLib ratio
for stream in "${streams[@]}"; do
    size="$(valgrind --tool=callgrind --callgrind-out-file="$out" "$bench" --once "$stream" 2>/dev/null |
        awk '{print $2}')"
    counts="$(callgrind_annotate --inclusive=yes --threshold=100 "$out" 2>/dev/null | tr -d , |
        awk '!/=>/ && /::decodeOurs\(/ && !ours { ours = $1 }
             !/=>/ && /::decodeStormLib\(/ && !storm { storm = $1 }
             END { print ours, storm }')"
    read -r ours storm <<<"$counts"
    awk -v name="$stream" -v n="$size" -v a="$ours" -v b="$storm" \
        'BEGIN { printf "%-14s %12.2f %12.2f %7.2fx\n", name, a / n, b / n, b / a }'
done
