#!/usr/bin/env bash
# Installs what building and running brainteasers needs and is missing,
# builds it, and starts it with the arguments given (for example --no-sound).
#
# The build is the README's plain one, in build/: with CMake's default
# generator unless build/ was configured already (then with what it was made
# with, and keeping its settings), so the README's recipe and `cmake
# --install build` work after this script, and this script after them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh build
if [[ -f build/CMakeCache.txt ]]; then
  cmake build >/dev/null
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j "${JOBS:-$(nproc)}" >&2
exec build/brainteasers "$@"
