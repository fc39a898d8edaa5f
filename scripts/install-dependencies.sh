#!/usr/bin/env bash
# Installs the Debian packages that are missing: with "build", what building
# and running the program needs; with "package", that and what making the
# Debian packages needs (scripts/package.sh); with "test", all that and what
# the tests, the fuzzers and the package checks need
# (scripts/install-packages.sh says what to run where it cannot install).
set -euo pipefail

build=(cmake g++ pkg-config libasound2-dev libncurses-dev)
# dpkg-dev: dpkg-buildflags and dpkg-shlibdeps; file: how CPack tells the
# programs among the files.
package=(dpkg-dev file)
# strace: the system call count of bench_versus_peers. devscripts:
# hardening-check. librsvg2-bin: the icons drawn again from their SVG.
# ncurses-term and kitty-terminfo: the entries without Ss of the terminals
# that take DECSCUSR; tmux: the brain-teaser played through in its pane.
# mingw-w64 and Wine: the Windows edition, cross-built and tested
# (scripts/test-windows.sh).
test=(ninja-build clang-16 libclang-rt-16-dev clang-format libgtest-dev libbenchmark-dev
      libvterm-dev libfaketime screen tmux ncurses-term kitty-terminfo strace groff-base lintian
      devscripts desktop-file-utils appstream librsvg2-bin
      g++-mingw-w64-x86-64-posix mingw-w64 wine wine64)

case ${1:-} in
  build) exec "$(dirname "$0")/install-packages.sh" "${build[@]}" ;;
  package) exec "$(dirname "$0")/install-packages.sh" "${build[@]}" "${package[@]}" ;;
  test) exec "$(dirname "$0")/install-packages.sh" "${build[@]}" "${package[@]}" "${test[@]}" ;;
  *) echo "usage: $0 build|package|test" >&2; exit 2 ;;
esac
