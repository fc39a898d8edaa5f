#!/usr/bin/env bash
# Installs what is missing, builds brainteasers and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target brainteasers
exec build/brainteasers "$@"
