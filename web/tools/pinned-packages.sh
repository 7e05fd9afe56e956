#!/usr/bin/env bash
# Installs the npm packages web/package-lock.json pins (npm ci) when one that
# web/package.json names is missing or not the pinned version: the page's build (esbuild),
# its check (ESLint), tests (playwright-core, axe-core) and benchmark need them.
set -euo pipefail
web="$(cd "$(dirname "$0")/.." && pwd)"

if ! node - "$web" <<'CHECK'
const web = process.argv[2];
const pinned = require(`${web}/package-lock.json`).packages;
const named = Object.keys(require(`${web}/package.json`).devDependencies);
const installed = (name) => {
  try {
    return require(`${web}/node_modules/${name}/package.json`).version;
  } catch {
    return null;
  }
};
process.exit(named.every((name) => installed(name) === pinned[`node_modules/${name}`].version) ? 0 : 1);
CHECK
then
    (cd "$web" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
