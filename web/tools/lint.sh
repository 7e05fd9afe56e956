#!/usr/bin/env bash
# Checks the shape of the page's modules with ESLint (web/eslint.config.mjs): no function
# longer than 80 lines, an entry module under 100 lines.
set -euo pipefail
web="$(cd "$(dirname "$0")/.." && pwd)"
"$web/tools/pinned-packages.sh"
cd "$web"
exec node_modules/.bin/eslint --max-warnings 0 page/src
