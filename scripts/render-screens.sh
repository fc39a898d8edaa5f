#!/usr/bin/env bash
# Draws the README's pictures (docs/menu.svg, docs/trick.svg) from the real
# program's screen in the end-to-end harness's terminal, so they stay true.
# The brain-teaser's pauses run on a ten times faster clock.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh test

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build-test --target render_screens brainteasers -j 4
# Where the build found libfaketime for this architecture.
faketime=$(sed -n 's/^FAKETIME_LIBRARY:FILEPATH=//p' build-test/CMakeCache.txt)
# Without FAKETIME_DONT_FAKE_MONOTONIC the program's timed waits on the
# monotonic clock can wait forever.
build-test/tests/e2e/render_screens docs \
  LD_PRELOAD="$faketime" FAKETIME="+0 x10" FAKETIME_DONT_FAKE_MONOTONIC=1
echo "render-screens: wrote docs/menu.svg and docs/trick.svg"
