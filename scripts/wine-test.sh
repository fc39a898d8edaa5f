#!/usr/bin/env bash
# Runs a Windows program through Wine for the cross build's tests (the
# toolchain's emulator): its output and exit status as Wine gives them. Wine
# now and then fails to start a program at all, silently; a run that ends
# with a failure and no output at all is tried once more, and only then.
set -uo pipefail
output=$(mktemp)
trap 'rm -f "$output"' EXIT
wine "$@" >"$output" 2>&1
status=$?
if ((status != 0)) && [[ ! -s $output ]]; then
  echo "wine-test.sh: no output at all, exit status $status: trying once more" >&2
  wine "$@" >"$output" 2>&1
  status=$?
fi
cat "$output"
exit "$status"
