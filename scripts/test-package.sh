#!/usr/bin/env bash
# Checks what a build (default: build) installs and packages: the install
# into a fresh prefix and the program run from there, the man page through
# groff's warnings, the Debian package's fields and lintian's verdict, and,
# as root, dpkg -i and the installed program. Prints each failing check with
# its output, then "N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
gamesDirectory=$(sed -n 's/^BRAINTEASERS_INSTALL_GAMESDIR:PATH=//p' "$build/CMakeCache.txt")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
passed=0 failed=0

# check DESCRIPTION COMMAND...: the command (run in a subshell) shows its
# output only when it fails.
check() {
  local output
  if output=$("${@:2}" 2>&1); then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1"
    [[ -z $output ]] || printf '%s\n' "$output"
  fi
}

installs() {
  cmake --install "$build" --prefix "$prefix/usr" >/dev/null || return 1
  local file missing=0
  for file in "$gamesDirectory/brainteasers" share/man/man6/brainteasers.6.gz \
              share/doc/brainteasers/README.md share/doc/brainteasers/keys.md; do
    [[ -f $prefix/usr/$file ]] || { echo "not installed: $file"; missing=1; }
  done
  return "$missing"
}

showsVersion() {
  local shown
  shown=$("$1" --version) || return 1
  [[ $shown == "brainteasers $version" ]] || { echo "--version printed: $shown"; return 1; }
}

manPageWithoutWarnings() {
  local warnings
  warnings=$(zcat "$prefix/usr/share/man/man6/brainteasers.6.gz" | groff -man -ww -z 2>&1) || return 1
  [[ -z $warnings ]] || { printf '%s\n' "$warnings"; return 1; }
}

package() {
  rm -f "$build"/brainteasers_*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
}

packageFields() {
  local field expected wrong=0
  for field in Package:brainteasers Section:games "Version:$version"; do
    expected=${field#*:}
    [[ $(dpkg-deb -f "$deb" "${field%%:*}") == "$expected" ]] ||
      { echo "${field%%:*} is not $expected"; wrong=1; }
  done
  # Depends comes from dpkg-shlibdeps: at least the C library.
  [[ $(dpkg-deb -f "$deb" Depends) == *libc6* ]] || { echo "Depends lacks libc6"; wrong=1; }
  [[ $(dpkg-deb -f "$deb" Description | wc -l) -gt 1 ]] || { echo "no long description"; wrong=1; }
  return "$wrong"
}

# The man page and --help name the documents where the package puts them.
namesInstalledDocuments() {
  local keys=/usr/share/doc/brainteasers/keys.md page help
  page=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man6/brainteasers.6.gz | zcat)
  [[ $page == *"$keys"* ]] || { echo "the man page does not name $keys"; return 1; }
  help=$("$prefix/usr/$gamesDirectory/brainteasers" --help)
  [[ $help == *"$keys"* ]] || { echo "--help does not name $keys"; return 1; }
}

lintianWithoutErrors() {
  local report
  report=$(lintian "$deb" 2>&1)
  printf '%s\n' "$report"
  ! grep -q '^E: ' <<<"$report"
}

installsWithDpkg() {
  dpkg -i "$deb" >/dev/null || return 1
  showsVersion "/usr/$gamesDirectory/brainteasers"
  local shown=$?
  dpkg -r brainteasers >/dev/null || return 1
  return "$shown"
}

check "cmake --install puts the program, the man page and the documents in place" installs
check "the installed program runs from the prefix" showsVersion "$prefix/usr/$gamesDirectory/brainteasers"
check "groff -man -ww -z warns of nothing in the man page" manPageWithoutWarnings
check "cpack -G DEB makes the package" package
deb=$(ls "$build"/brainteasers_*.deb 2>/dev/null)
if [[ -n $deb ]]; then
  check "the package has its name, section games, the version, Depends and a long description" packageFields
  check "the man page and --help name the documents where the package puts them" \
    namesInstalledDocuments
  check "lintian reports no error" lintianWithoutErrors
  if [[ $(id -u) -ne 0 ]]; then
    echo "not checked: dpkg -i (needs root)"
  elif dpkg-query -W brainteasers >/dev/null 2>&1; then
    echo "not checked: dpkg -i (brainteasers is installed already)"
  else
    check "dpkg -i installs it and the installed program runs" installsWithDpkg
  fi
fi
echo "$passed passed, $failed failed"
((failed == 0))
