#!/usr/bin/env bash
# Times the WebAssembly decoder of a built page against the native one on the same stream:
# 12,000,000 bytes of the real saves, imploded.   web/bench/run.sh WEB_DIR [RUNS]
# Not a test: prints both medians and their ratio.
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$bench/../.." && pwd)"
web_dir="$(cd "${1:?usage: web/bench/run.sh WEB_DIR [RUNS]}" && pwd)"
runs="${2:-15}"
saves_dir="${VEXMOOR_SAVES_DIR:-$root/tests/data/civ3-saves}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The native decoder built as the project's optimised build builds it, and StormLib's
# implode from the decoder tests' kit to make the stream.
testkit="$root/$(dirname "$(git -C "$root" ls-files '*/StormCodec.cpp' | head -n 1)")"
g++ -std=c++20 -O2 -DNDEBUG -I"$root" -I"$testkit" \
    "$bench/explode_stream.cpp" "$root/core/Explode.cpp" "$testkit/StormCodec.cpp" \
    -lstorm -o "$work/explode_stream"
"$work/explode_stream" make "$work/stream.pk" "$saves_dir"/*.sav "$saves_dir"/*.SAV

read -r native_ms native_size native_sum < <("$work/explode_stream" time "$work/stream.pk" "$runs")
read -r wasm_ms wasm_size wasm_sum < <(node "$bench/bench-explode.mjs" "$web_dir" "$work/stream.pk" "$runs")
if [ "$native_size $native_sum" != "$wasm_size $wasm_sum" ]; then
    echo "the decoders disagree: native $native_size bytes ($native_sum), wasm $wasm_size ($wasm_sum)" >&2
    exit 1
fi
awk -v n="$native_ms" -v w="$wasm_ms" -v size="$native_size" 'BEGIN {
    printf "%-12s %10s %10s\n", "decoder", "ms", "MB/s"
    printf "%-12s %10.2f %10.0f\n", "native", n, size / n / 1000
    printf "%-12s %10.2f %10.0f\n", "WebAssembly", w, size / w / 1000
    printf "WebAssembly takes %.2fx the native time (median of runs)\n", w / n
}'
