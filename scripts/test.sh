#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and
# end-to-end tests in a plain build and under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a bounded time, then
# the web page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" -LE exhaustive

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRAINTEASERS_SANITIZE=ON \
  -DBRAINTEASERS_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE exhaustive

scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

scripts/test-web.sh
