#!/usr/bin/env bash
# Installs the Debian packages that are missing: with "build", what building
# and running the program needs; with "test", that and what the tests, the
# fuzzers and the package checks need (scripts/install-packages.sh says what
# to run where it cannot install).
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libasound2-dev libncurses-dev)
# strace: the system call count of bench_versus_peers. ncurses-term and
# kitty-terminfo: the entries without Ss of the terminals that take DECSCUSR.
test=(clang-16 libclang-rt-16-dev clang-format libgtest-dev libbenchmark-dev libvterm-dev
      libfaketime screen tmux ncurses-term kitty-terminfo strace dpkg-dev file groff-base
      lintian)

case ${1:-} in
  build) exec "$(dirname "$0")/install-packages.sh" "${build[@]}" ;;
  test) exec "$(dirname "$0")/install-packages.sh" "${build[@]}" "${test[@]}" ;;
  *) echo "usage: $0 build|test" >&2; exit 2 ;;
esac
