#!/usr/bin/env bash
# Times the WebAssembly decoder of a built page against the native one on the same stream:
# 12,000,000 bytes of the real saves, imploded.   web/bench/run.sh WEB_DIR [RUNS]
# Not a test: prints the median, fastest and first run of each side and the ratios (31 runs
# unless RUNS is given).
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$bench/../.." && pwd)"
web_dir="$(cd "${1:?usage: web/bench/run.sh WEB_DIR [RUNS]}" && pwd)"
runs="${2:-31}"
saves_dir="${VEXMOOR_SAVES_DIR:-$root/tests/data/civ3-saves}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The native decoder built as the project's optimised build builds it, and StormLib's
# implode from the decoder tests' kit to make the stream.
testkit="$root/$(dirname "$(git -C "$root" ls-files '*/StormCodec.cpp' | head -n 1)")"
g++ -std=c++20 -O2 -DNDEBUG -I"$root" -I"$testkit" \
    "$bench/explode_stream.cpp" "$root/core/format/Explode.cpp" "$testkit/StormCodec.cpp" \
    -lstorm -o "$work/explode_stream"
"$work/explode_stream" make "$work/stream.pk" "$saves_dir"/*.sav "$saves_dir"/*.SAV

read -r native_ms native_best native_first native_size native_sum \
    < <("$work/explode_stream" time "$work/stream.pk" "$runs")
read -r wasm_ms wasm_best wasm_first wasm_size wasm_sum \
    < <(node "$bench/bench-explode.mjs" "$web_dir" "$work/stream.pk" "$runs")
if [ "$native_size $native_sum" != "$wasm_size $wasm_sum" ]; then
    echo "the decoders disagree: native $native_size bytes ($native_sum), wasm $wasm_size ($wasm_sum)" >&2
    exit 1
fi
# The fastest run is what the decoder does when nothing else on the machine slows it; the
# first run of the WebAssembly side includes compiling the decoder.
awk -v n="$native_ms" -v nb="$native_best" -v nf="$native_first" \
    -v w="$wasm_ms" -v wb="$wasm_best" -v wf="$wasm_first" -v size="$native_size" -v runs="$runs" 'BEGIN {
    printf "%-12s %10s %10s %10s %10s\n", "decoder", "median ms", "MB/s", "fastest ms", "first ms"
    printf "%-12s %10.2f %10.0f %10.2f %10.2f\n", "native", n, size / n / 1000, nb, nf
    printf "%-12s %10.2f %10.0f %10.2f %10.2f\n", "WebAssembly", w, size / w / 1000, wb, wf
    printf "WebAssembly takes %.2fx the native time (medians of %d runs; fastest runs %.2fx; target at most 2x)\n", w / n, runs, wb / nb
}'
