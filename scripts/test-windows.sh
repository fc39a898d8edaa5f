#!/usr/bin/env bash
# The Windows edition under Wine, on two cores: the cross build with its
# unit tests (scripts/windows.sh --test), then the end-to-end tests, built
# for this machine, that run brainteasers.exe through Wine in a
# pseudo-terminal. Everything runs in a fresh Wine prefix with one
# persistent wineserver, WINEDEBUG=-all and the sound drivers off (the tone
# test turns Wine's ALSA driver on for itself). Prints each failing test's
# output and ends with the line "windows: N passed, M failed".
set -euo pipefail
cd "$(dirname "$0")/.."

export JOBS=2
export WINEPREFIX=$PWD/build-windows/wine-prefix
export WINEDEBUG=-all
# No Mono or Gecko to install into the prefix, and no sound device.
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv=d"
unset DISPLAY WAYLAND_DISPLAY

log=$(mktemp)
trap 'rm -f "$log"; wineserver -k 2>/dev/null || true' EXIT

if ! scripts/windows.sh --test >"$log" 2>&1; then
  grep -vE '^\[[0-9]+/[0-9]+\] ' "$log"
  echo "windows: 0 passed, 1 failed"
  exit 1
fi
if ! { cmake -S tests/e2e/windows -B build-windows-e2e -G Ninja -DCMAKE_BUILD_TYPE=Debug \
         -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
         -DBRAINTEASERS_WINDOWS_PROGRAM="$PWD/build-windows/brainteasers.exe" &&
       cmake --build build-windows-e2e -j "$JOBS"; } >"$log" 2>&1; then
  grep -vE '^\[[0-9]+/[0-9]+\] ' "$log"
  echo "windows: 0 passed, 1 failed"
  exit 1
fi

# A wineserver left from an earlier run goes with its prefix.
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# One wineserver for every test, kept running between them.
wineserver -p
wineboot -i >/dev/null 2>&1

passed=0
failed=0
# runTests DIRECTORY: ctest through Wine, each test with a timeout.
runTests() {
  ctest --test-dir "$1" --output-on-failure -j "$JOBS" --timeout 120 >"$log" 2>&1 || true
  sed -n '/^[0-9]*% tests passed/q
          /^Test project /d; /^ *Start  *[0-9]*: /d
          /^ *[0-9]*\/[0-9]* Test  *#[0-9]*: .*  *Passed  *[0-9.]* sec$/d
          p' "$log"
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$' "$log" || true)
  if [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) && ${BASH_REMATCH[2]} -gt 0 ]]; then
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
    failed=$((failed + BASH_REMATCH[1]))
  else
    echo "$1: no tests ran"
    failed=$((failed + 1))
  fi
}
runTests build-windows
runTests build-windows-e2e
echo "windows: $passed passed, $failed failed"
((failed == 0))
