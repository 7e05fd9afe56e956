#!/usr/bin/env bash
# Drives the built page in headless Chromium and compares it with the desktop program:
#   web/tests/run.sh WEB_DIR VEXMOOR_BINARY
# WEB_DIR holds the page that scripts/build-web made; VEXMOOR_BINARY is the `vexmoor`
# program to compare with. Builds nothing; installs the pinned npm packages when missing.
set -euo pipefail
web="$(cd "$(dirname "$0")/.." && pwd)"
root="$(cd "$web/.." && pwd)"
page_dir="$(cd "${1:?usage: web/tests/run.sh WEB_DIR VEXMOOR_BINARY}" && pwd)"
binary="$(cd "$(dirname "${2:?usage: web/tests/run.sh WEB_DIR VEXMOOR_BINARY}")" && pwd)/$(basename "$2")"

"$web/tools/pinned-packages.sh"

export VEXMOOR_WEB_DIR="$page_dir"
export VEXMOOR_BINARY="$binary"
export VEXMOOR_SAVES_DIR="${VEXMOOR_SAVES_DIR:-$root/tests/data/civ3-saves}"
export TZ="${TZ:-Europe/Berlin}"
cd "$web"
exec node --test --test-concurrency=1 tests/
