#!/usr/bin/env bash
# Installs the packages the build and the tests need (Debian), only when one
# is missing.
set -euo pipefail

packages=(cmake ninja-build g++ clang-16 pkg-config libgtest-dev libbenchmark-dev
          libvterm-dev libasound2-dev libfaketime libclang-rt-16-dev
          # the curses peer and the system call count of bench_versus_peers
          libncurses-dev strace)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
