#!/usr/bin/env bash
# Installs what is missing and builds the page into build-web/, and from it
# the deploy folder build-web/site/: index.html, its script and style,
# xterm.js, the program as brainteasers.js and brainteasers.wasm, the service
# worker, the manifest and the icons, each also as .gz and .br. Arguments go
# to scripts/install-web-dependencies.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-web-dependencies.sh "$@"
# Debian's Emscripten finds its JavaScript modules (acorn) only here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -G Ninja -DBRAINTEASERS_WEB=ON -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build-web -j "${JOBS:-4}"
