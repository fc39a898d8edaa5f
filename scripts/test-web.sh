#!/usr/bin/env bash
# Installs what is missing (Emscripten, Chromium, the npm packages of web/),
# builds the page and runs its tests in headless Chromium. Ends with the
# line "N passed, M failed"; exits non-zero when a test failed or none ran.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-web.sh --browser

tap=$(mktemp)
trap 'rm -f "$tap"' EXIT
status=0
(cd web && node --test --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$tap" test/page.test.mjs) || status=$?

passed=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$tap")
failed=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$tap")
passed=${passed:-0}
failed=${failed:-0}
echo "web: ${passed} passed, ${failed} failed"
if ((status != 0 || failed != 0 || passed == 0)); then
  exit 1
fi
