#!/usr/bin/env bash
# Installs what is missing, builds the page into build-web/ and serves its
# deploy folder, build-web/site/, on http://127.0.0.1:8080 until Ctrl+C: each
# file brotli- or gzip-compressed as the browser accepts, under the page's
# Content-Security-Policy (web/serve.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-web.sh
echo "The brain-teasers are on http://127.0.0.1:8080 (Ctrl+C stops the server)."
exec node web/serve.mjs build-web/site 8080
