#!/usr/bin/env bash
# Installs what is missing, builds the page into build-web/ and serves it on
# http://127.0.0.1:8080 until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-web.sh
echo "The brain-teasers are on http://127.0.0.1:8080 (Ctrl+C stops the server)."
exec python3 -m http.server 8080 --bind 127.0.0.1 --directory build-web
