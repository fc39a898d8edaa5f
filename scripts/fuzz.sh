#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 16 and runs each for the given number
# of seconds (default 60). Prints each target's final stats (or its whole
# output when it finds a fault), then "N passed, M failed" over the targets.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DCMAKE_CXX_COMPILER=clang++-16 -DBRAINTEASERS_FUZZ=ON -DBUILD_TESTING=OFF \
         -DBRAINTEASERS_BENCH=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
       cmake --build build-fuzz -j "$(nproc)" --target fuzzers; } >"$log" 2>&1; then
  grep -vE '^\[[0-9]+/[0-9]+\] ' "$log"
  echo "0 passed, 1 failed"
  exit 1
fi

passed=0 failed=0
shopt -s nullglob
for target in build-fuzz/fuzz/fuzz_*; do
  [[ -x $target ]] || continue
  name=$(basename "$target")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  if "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "$name: $(grep '^stat::' "$log" | sed 's/^stat:://' | tr -s ' ' | paste -sd ' ')"
  else
    failed=$((failed + 1))
    echo "$name FAILED:"
    cat "$log"
  fi
done
echo "$passed passed, $failed failed"
((failed == 0))
