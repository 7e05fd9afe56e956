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

# npm ci when an installed package (playwright-core, axe-core) is not the one the lock file pins.
installed_version() {
    node -p "require('$web/node_modules/$1/package.json').version" 2>/dev/null || true
}
pinned_version() {
    node -p "require('$web/package-lock.json').packages['node_modules/$1'].version"
}
if [ "$(installed_version playwright-core)" != "$(pinned_version playwright-core)" ] ||
    [ "$(installed_version axe-core)" != "$(pinned_version axe-core)" ]; then
    (cd "$web" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

export VEXMOOR_WEB_DIR="$page_dir"
export VEXMOOR_BINARY="$binary"
export VEXMOOR_SAVES_DIR="${VEXMOOR_SAVES_DIR:-$root/tests/data/civ3-saves}"
export TZ="${TZ:-Europe/Berlin}"
cd "$web"
exec node --test --test-concurrency=1 tests/
