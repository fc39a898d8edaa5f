#!/usr/bin/env bash
# Installs what the page's build needs (Debian packages, then the npm
# packages of web/ from its lockfile), only what is missing. With --browser,
# also Chromium, for the browser tests and benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build emscripten node-acorn)
[[ "${1:-}" == --browser ]] && packages+=(chromium)
command -v npm >/dev/null || packages+=(npm)
scripts/install-packages.sh "${packages[@]}"

# npm's own record of what it installed is newer than the lockfile while
# the two agree.
if [[ ! web/node_modules/.package-lock.json -nt web/package-lock.json ]]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
