#!/usr/bin/env bash
# Installs the Debian packages that are missing: with "build", what building
# and running the program needs; with "test", that and what the tests, the
# fuzzers and the package checks need. Without root and without sudo it
# prints the apt-get line to run as root, and fails.
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libasound2-dev libncurses-dev)
test=(clang-16 libclang-rt-16-dev libgtest-dev libbenchmark-dev libvterm-dev libfaketime screen
      dpkg-dev file groff-base lintian)

case ${1:-} in
  build) packages=("${build[@]}") ;;
  test) packages=("${build[@]}" "${test[@]}") ;;
  *) echo "usage: $0 build|test" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
((${#missing[@]})) || exit 0

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "Needed and not installed: ${missing[*]}. As root, run:" >&2
  echo "  apt-get update && apt-get install ${missing[*]}" >&2
  exit 1
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
