#!/usr/bin/env bash
# Installs the packages the build and the tests need (Debian), only when one
# is missing.
set -euo pipefail

# libncurses-dev and strace: the curses peer and the system call count of
# bench_versus_peers.
"$(dirname "$0")/install-packages.sh" cmake ninja-build g++ clang-16 pkg-config libgtest-dev \
  libbenchmark-dev libvterm-dev libasound2-dev libfaketime libclang-rt-16-dev libncurses-dev screen strace
