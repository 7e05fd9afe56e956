#!/usr/bin/env bash
# Checks the page's modules with ESLint (web/eslint.config.mjs): no function longer than 80
# lines, an entry module under 100 lines, and no syntax, built-in or web API that the
# browsers the README names lack, in the sources and in the bundles the page runs.
set -euo pipefail
web="$(cd "$(dirname "$0")/.." && pwd)"
"$web/tools/pinned-packages.sh"
cd "$web"
trap 'rm -rf "$web/.bundles"' EXIT
node tools/bundle.mjs page .bundles
node_modules/.bin/eslint --max-warnings 0 page/src page/*.js .bundles
