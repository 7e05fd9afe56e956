#!/usr/bin/env bash
# Drives the built page in three browser engines and compares it with the desktop program:
#   web/tests/run.sh WEB_DIR VEXMOOR_BINARY [TEST_FILE...]
# WEB_DIR holds the page that scripts/build-web made; VEXMOOR_BINARY is the `vexmoor`
# program to compare with; without TEST_FILEs every web/tests/*.test.mjs runs. The engines
# are those VEXMOOR_ENGINES names (default "chromium firefox webkit"), one after another:
# Debian's Chromium under Playwright, Firefox ESR over WebDriver BiDi (Puppeteer) and WebKit
# (WebKitGTK's MiniBrowser through WebKitWebDriver, under Xvfb). Builds nothing; installs
# the pinned npm packages when missing.
set -euo pipefail
web="$(cd "$(dirname "$0")/.." && pwd)"
root="$(cd "$web/.." && pwd)"
page_dir="$(cd "${1:?usage: web/tests/run.sh WEB_DIR VEXMOOR_BINARY [TEST_FILE...]}" && pwd)"
binary="$(cd "$(dirname "${2:?usage: web/tests/run.sh WEB_DIR VEXMOOR_BINARY [TEST_FILE...]}")" && pwd)/$(basename "$2")"
shift 2
tests=()
for file in "$@"; do tests+=("$(cd "$(dirname "$file")" && pwd)/$(basename "$file")"); done
((${#tests[@]})) || tests=(tests/)

"$web/tools/pinned-packages.sh"

export VEXMOOR_WEB_DIR="$page_dir"
export VEXMOOR_BINARY="$binary"
export VEXMOOR_SAVES_DIR="${VEXMOOR_SAVES_DIR:-$root/tests/data/civ3-saves}"
export TZ="${TZ:-Europe/Berlin}"
cd "$web"

# WebKit takes the page's language from its process's locale: the ones the tests use,
# compiled for it alone (the system need not have them).
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export VEXMOOR_LOCALES="$scratch/locales"

# Every engine runs, whatever failed before it; the run fails if any did.
timings=()
failed=()
for engine in ${VEXMOOR_ENGINES:-chromium firefox webkit}; do
    echo "== web page in $engine"
    start=$SECONDS
    status=0
    case "$engine" in
    webkit)
        mkdir -p "$VEXMOOR_LOCALES"
        for locale in en_US ru_RU; do
            [ -d "$VEXMOOR_LOCALES/$locale.UTF-8" ] ||
                localedef -i "$locale" -f UTF-8 "$VEXMOOR_LOCALES/$locale.UTF-8"
        done
        # A screen wider than the widest page the layout test sets.
        VEXMOOR_ENGINE=$engine xvfb-run -a -s "-screen 0 2640x1800x24 -nolisten tcp" \
            node --test --test-concurrency=1 "${tests[@]}" || status=$?
        ;;
    *) VEXMOOR_ENGINE=$engine node --test --test-concurrency=1 "${tests[@]}" || status=$? ;;
    esac
    timings+=("$engine $((SECONDS - start)) s")
    ((status == 0)) || failed+=("$engine")
done
echo "web page tests: ${timings[*]}"
if ((${#failed[@]})); then
    echo "web page tests failed in: ${failed[*]}" >&2
    exit 1
fi
