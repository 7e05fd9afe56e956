#!/usr/bin/env bash
# The page against the command on the same files (web/bench/page-bench.mjs), in every
# engine the page's tests drive, on two processors and on all of them:
#   web/bench/page.sh WEB_DIR BENCH_BUILD_DIR
# WEB_DIR holds a page scripts/build-web made; BENCH_BUILD_DIR an optimised build with its
# benchmark tools (the `vexmoor` to compare with, and the maker of the 12 MB stream).
# VEXMOOR_ENGINES (default "chromium firefox webkit") and VEXMOOR_BENCH_CORES (default
# "2 all") choose the runs. Two processors are the first two the process may use, given to
# the whole process tree (the browser, its helpers and the command) by taskset.
set -euo pipefail
web="$(cd "$(dirname "$0")/.." && pwd)"
root="$(cd "$web/.." && pwd)"
page_dir="$(cd "${1:?usage: web/bench/page.sh WEB_DIR BENCH_BUILD_DIR}" && pwd)"
build="$(cd "${2:?usage: web/bench/page.sh WEB_DIR BENCH_BUILD_DIR}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$web/tools/pinned-packages.sh"

# A compressed save of 12,000,000 bytes expanded, and the plain save it expands to.
"$build/bench/process/make_expand_stream" "$work/compressed.SAV"
"$build/app/vexmoor" expand "$work/compressed.SAV" "$work/plain.SAV"

mapfile -t allowed < <(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
    awk -F- '{ for (i = $1; i <= ($2 == "" ? $1 : $2); ++i) print i }')
export TZ="${TZ:-Europe/Berlin}"
for engine in ${VEXMOOR_ENGINES:-chromium firefox webkit}; do
    for cores in ${VEXMOOR_BENCH_CORES:-2 all}; do
        if [ "$cores" = all ]; then
            set -- "${allowed[@]}"
        else
            set -- "${allowed[@]:0:$cores}"
        fi
        list="$(IFS=,; echo "$*")"
        run=(taskset -c "$list" node "$web/bench/page-bench.mjs" "$page_dir" "$build/app/vexmoor"
            "${VEXMOOR_SAVES_DIR:-$root/tests/data/civ3-saves}" "$work/plain.SAV" "$work/compressed.SAV")
        export VEXMOOR_ENGINE="$engine" VEXMOOR_BENCH_JSON="$work/$engine-$cores.json"
        # WebKit's browser needs a display.
        if [ "$engine" = webkit ]; then
            xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "${run[@]}"
        else
            "${run[@]}"
        fi
        # Firefox tells the page of all the machine's processors under a limit of two: the
        # same run with the page told of the two it has, to see what the lie costs.
        if [ "$engine" = firefox ] && [ "$cores" = 2 ]; then
            VEXMOOR_BENCH_TELL_PROCESSORS=2 VEXMOOR_BENCH_COUNTS=1000 \
                VEXMOOR_BENCH_JSON="$work/$engine-$cores-told.json" "${run[@]}"
        fi
    done
done
node "$web/bench/page-summary.mjs" "$work"/*.json
