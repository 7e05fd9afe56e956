#!/usr/bin/env bash
# Whole-process benchmarks of an optimised build: bench/process/run.sh BUILD_DIR
# Each line times `vexmoor` against a yardstick in turn, run after run, and gives the median
# ratio beside its target (process_ratio.cpp); the watch's lines set a folder of 10,000
# saves against one of 100 (watch_per_save.cpp).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
vexmoor="$build/app/vexmoor"
tools="$build/bench/process"
saves="$root/tests/data/civ3-saves"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "== whole process: vexmoor against its yardstick (median times, ratio, target, peak memory)"
"$tools/make_expand_stream" "$work/stream.sav"
mkdir "$work/out"
"$tools/process_ratio" "expand 12 MB stream / StormLib's" "<=0.6" -- \
    "$vexmoor" expand "$work/stream.sav" "$work/out/vexmoor.sav" ::: \
    "$tools/storm_expand" "$work/stream.sav" "$work/out/storm.sav"
cmp "$work/out/vexmoor.sav" "$work/out/storm.sav"

# 1,000 saves as links to one real compressed save: the same bytes from the page cache.
mkdir "$work/saves"
for i in $(seq -w 1 1000); do
    ln "$saves/cotm162.SAV" "$work/saves/save$i.SAV"
done
"$tools/process_ratio" -n 3 "report 1,000 saves: 1 job / 2 jobs" ">=1.7" -- \
    "$vexmoor" report --jobs 1 "$work/saves" ::: "$vexmoor" report --jobs 2 "$work/saves"

"$tools/watch_per_save" "$vexmoor"

export QT_QPA_PLATFORM=offscreen VEXMOOR_EXIT_AFTER_FIRST_FRAME=1
"$tools/process_ratio" "first frame / bare Qt window" "<=1.1" -- \
    "$vexmoor" ::: "$tools/bare_window"
"$tools/process_ratio" "first frame with a save / bare" "<=1.3" -- \
    "$vexmoor" "$saves/cotm162.SAV" ::: "$tools/bare_window"
