#!/usr/bin/env bash
# Installs what building and running brainteasers needs and is missing,
# builds it, and starts it with the arguments given (for example --no-sound).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target brainteasers
exec build/brainteasers "$@"
