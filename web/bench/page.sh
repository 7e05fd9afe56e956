#!/usr/bin/env bash
# The page against the command on the same files (web/bench/page-bench.mjs):
#   web/bench/page.sh WEB_DIR BENCH_BUILD_DIR
# WEB_DIR holds a page scripts/build-web made; BENCH_BUILD_DIR an optimised build with its
# benchmark tools (the `vexmoor` to compare with, and the maker of the 12 MB stream).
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
node "$web/bench/page-bench.mjs" "$page_dir" "$build/app/vexmoor" \
    "${VEXMOOR_SAVES_DIR:-$root/tests/data/civ3-saves}" "$work/plain.SAV" "$work/compressed.SAV"
