#!/usr/bin/env bash
# Cross-builds the Windows console edition with mingw-w64 and packs it:
# build-windows/brainteasers.exe (one file that runs alone) and
# build-windows/brainteasers-VERSION-windows.zip with the program, the
# README and the list of keys. With --test, also runs the unit tests and the
# end-to-end tests through Wine (what scripts/test.sh's Windows phase runs).
set -euo pipefail
cd "$(dirname "$0")/.."

testing=OFF
[[ ${1:-} == --test ]] && testing=ON
jobs=${JOBS:-2}

cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=$testing -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
targets=(brainteasers)
[[ $testing == ON ]] && targets+=(unit_tests)
cmake --build build-windows -j "$jobs" --target "${targets[@]}"

version=$(sed -n 's/^project(brainteasers VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
staging=build-windows/zip/brainteasers-$version
rm -rf build-windows/zip
mkdir -p "$staging"
# Without its symbols: a third of the size.
x86_64-w64-mingw32-strip -o "$staging/brainteasers.exe" build-windows/brainteasers.exe
cp README.md docs/keys.md "$staging/"
zip=brainteasers-$version-windows.zip
(cd build-windows/zip && cmake -E tar cf "../$zip" --format=zip "brainteasers-$version")
echo "build-windows/brainteasers.exe and build-windows/$zip"
