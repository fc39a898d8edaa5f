#!/usr/bin/env bash
# Makes the Debian packages brainteasers and brainteasers-dbgsym (its debug
# symbols) in a build folder of their own (default: build-package), as a
# distribution builds them: installed under /usr, with the shared C++
# runtime, and with Debian's build flags and all of its hardening
# (dpkg-buildflags, DEB_BUILD_MAINT_OPTIONS=hardening=+all).
#
# Reproducible: the same sources give the same bytes in any folder. The
# compiler names the sources and the build folder by fixed names, and the
# packages' times are SOURCE_DATE_EPOCH, by default the time of the latest
# entry in docs/changelog.in (as Debian takes it from a package's
# changelog).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}

scripts/install-dependencies.sh package
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(date -d "$(sed -n "s/^ -- .*  //p" docs/changelog.in | head -n 1)" +%s)
fi
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
mkdir -p "$build"
buildFolder=$(cd "$build" && pwd -P)
sourceFolder=$(pwd -P)
compileFlags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
# The stack clash and control flow protections, which dpkg-buildflags gives
# with hardening=+all from dpkg 1.22 on (its "stackclash" and "branch"), asked
# for directly where it is older.
for flag in -fstack-clash-protection -fcf-protection; do
  [[ $compileFlags == *"$flag"* ]] || compileFlags+=" $flag"
done
# The build folder's map comes last, as GCC takes the last one that fits.
compileFlags+=" -ffile-prefix-map=$sourceFolder=. -ffile-prefix-map=$buildFolder=build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DBRAINTEASERS_STATIC_LIBSTDCXX=OFF "-DCMAKE_CXX_FLAGS=$compileFlags" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" >&2
rm -f "$build"/brainteasers_*.deb "$build"/brainteasers-dbgsym_*.ddeb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/brainteasers*_*.*deb
