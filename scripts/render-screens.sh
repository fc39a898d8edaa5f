#!/usr/bin/env bash
# Draws the README's pictures (docs/menu.svg, docs/trick.svg) from the real
# program's screen in the end-to-end harness's terminal, so they stay true.
# The brain-teaser's pauses run on a ten times faster clock.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

faketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
if [[ ! -e $faketime ]]; then
  echo "render-screens: needs libfaketime ($faketime)" >&2
  exit 1
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target render_screens brainteasers -j 4
# Without FAKETIME_DONT_FAKE_MONOTONIC the program's timed waits on the
# monotonic clock can wait forever.
build/tests/e2e/render_screens docs \
  LD_PRELOAD="$faketime" FAKETIME="+0 x10" FAKETIME_DONT_FAKE_MONOTONIC=1
echo "render-screens: wrote docs/menu.svg and docs/trick.svg"
