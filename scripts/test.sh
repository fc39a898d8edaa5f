#!/usr/bin/env bash
# Installs what is missing and runs every test, in phases: the layout of the
# C++ files against clang-format, GCC with Debian's build flags (in
# build-test), the install, the Debian packages and the recipes in any
# order (build-package and scratch copies), AddressSanitizer and
# UndefinedBehaviorSanitizer, clang 16, each fuzz target for a bounded time (FUZZ_SECONDS, default 60),
# the web page in headless Chromium, then the Windows edition cross-built
# with mingw-w64 and tested under Wine. Each phase ends with a line
# "PHASE: N passed, M failed"; the last line of all, "N passed, M failed",
# counts the whole run, and the exit code is 0 only when nothing failed.
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s lastpipe

scripts/install-dependencies.sh test
jobs=$(nproc)
export LC_ALL=C.UTF-8

passedInAll=0
failedInAll=0

# phase NAME COMMAND...: runs one phase. The command prints what the reader
# needs (failures whole, little else) and, as its last line, "N passed,
# M failed" (perhaps after a name and a colon); the phase shows everything
# before that line, then the counts under its own name. A command that ends
# without the counts, or fails without counting a failure, counts one
# failure more.
phase() {
  local name=$1
  shift
  local lines=() line
  # The command's exit status follows its output as one more line.
  { status=0; "$@" 2>&1 || status=$?; echo "exit status $status"; } | while IFS= read -r line; do
    # Ninja's progress says nothing that a failure needs.
    [[ $line =~ ^\[[0-9]+/[0-9]+\]\  ]] && continue
    lines+=("$line")
    if ((${#lines[@]} > 2)); then
      printf '%s\n' "${lines[0]}"
      lines=("${lines[@]:1}")
    fi
  done
  local status=${lines[-1]#exit status } counts=""
  ((${#lines[@]} < 2)) || counts=${lines[0]}
  local passed=0 failed=0
  if [[ $counts =~ ^([^:]*:\ )?([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
    passed=${BASH_REMATCH[2]}
    failed=${BASH_REMATCH[3]}
  else
    [[ -z $counts ]] || printf '%s\n' "$counts"
    failed=1
  fi
  ((status == 0 || failed > 0)) || failed=1
  echo "$name: $passed passed, $failed failed"
  passedInAll=$((passedInAll + passed))
  failedInAll=$((failedInAll + failed))
}

# configureAndBuild DIRECTORY CMAKE-ARGUMENTS...: prints the log only when
# the configuration or the build fails. Every build the tests run checks the
# model's invariants as it goes.
configureAndBuild() {
  local directory=$1
  shift
  local log
  log=$(mktemp)
  if { cmake -S . -B "$directory" -G Ninja -DBUILD_TESTING=ON \
         -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DBRAINTEASERS_ASSERTIONS=ON "$@" &&
       cmake --build "$directory" -j "$jobs"; } >"$log" 2>&1; then
    rm -f "$log"
    return 0
  fi
  grep -vE '^\[[0-9]+/[0-9]+\] ' "$log"
  rm -f "$log"
  return 1
}

# runTests DIRECTORY: the tests of a build but the exhaustive one; prints
# each failing test's output whole and no line for a test that passes.
runTests() {
  local log
  log=$(mktemp)
  ctest --test-dir "$1" --output-on-failure -j "$jobs" -LE exhaustive >"$log" 2>&1 || true
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$' "$log" || true)
  sed -n '/^[0-9]*% tests passed/q
          /^Test project /d; /^Internal ctest changing into directory/d
          /^ *Start  *[0-9]*: /d; /^ *[0-9]*\/[0-9]* Test  *#[0-9]*: .*  *Passed  *[0-9.]* sec$/d
          p' "$log" |
    awk '/^$/ { blanks++; next } { for (; blanks > 0; blanks--) print ""; print }'
  rm -f "$log"
  if [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) && ${BASH_REMATCH[2]} -gt 0 ]]; then
    echo "$((BASH_REMATCH[2] - BASH_REMATCH[1])) passed, ${BASH_REMATCH[1]} failed"
  else
    echo "no tests ran"
  fi
}

# buildAndTest DIRECTORY CMAKE-ARGUMENTS...
buildAndTest() {
  configureAndBuild "$@" || { echo "0 passed, 1 failed"; return; }
  runTests "$1"
}

# formatting: each tracked C++ file against clang-format's layout
# (.clang-format, and tests/e2e/.clang-format for the wider lines there);
# a file that differs shows its first differences. Outside a git checkout
# (a release's sources) every C++ file but those of build folders and of
# npm's modules.
cppFiles() {
  if [[ $(git rev-parse --show-toplevel 2>/dev/null) == "$(pwd -P)" ]]; then
    git ls-files -- '*.cpp' '*.h' ':!:web/node_modules/**'
  else
    echo "not a git checkout: checking every .cpp and .h file outside build*/ and node_modules/" >&2
    find . \( -path './build*' -o -name node_modules -o -path './.git' \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's#^\./##' | sort
  fi
}

formatting() {
  local file passed=0 failed=0 files
  files=$(cppFiles)
  while IFS= read -r file; do
    [[ -n $file ]] || continue
    if clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
      passed=$((passed + 1))
    else
      clang-format --dry-run "$file" 2>&1 | head -n 12
      failed=$((failed + 1))
    fi
  done <<<"$files"
  # No file at all would pass without checking anything.
  ((passed + failed > 0)) || { echo "no C++ file found"; failed=1; }
  echo "$passed passed, $failed failed"
}

debianFlags() {
  # Installed under /usr and with the shared C++ runtime, as the package
  # is. The system's compiler (g++ on Debian), as scripts/run.sh builds
  # there too: naming another one would make CMake drop the cache, these
  # settings with it.
  buildAndTest build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRAINTEASERS_BENCH=ON -DCMAKE_INSTALL_PREFIX=/usr -DBRAINTEASERS_STATIC_LIBSTDCXX=OFF \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
}

sanitizers() {
  buildAndTest build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ \
    -DBRAINTEASERS_SANITIZE=ON -DBRAINTEASERS_BENCH=OFF
}

clang16() {
  buildAndTest build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
    -DBRAINTEASERS_BENCH=ON
}

phase "format" formatting
phase "GCC, Debian's build flags" debianFlags
# The package build of scripts/package.sh in build-package, then the checks
# of the install, the packages and the recipes in any order (which build
# their own, in scratch copies of the sources).
packaging() {
  local log
  log=$(mktemp)
  if ! scripts/package.sh build-package >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    echo "0 passed, 1 failed"
    return
  fi
  rm -f "$log"
  scripts/test-package.sh build-package
}

phase "install and package" packaging
phase "AddressSanitizer and UndefinedBehaviorSanitizer" sanitizers
phase "clang 16" clang16
phase "fuzzers" scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
phase "web page" scripts/test-web.sh
phase "Windows under Wine" scripts/test-windows.sh

echo "$passedInAll passed, $failedInAll failed"
((failedInAll == 0))
