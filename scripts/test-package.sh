#!/usr/bin/env bash
# Checks a package build of scripts/package.sh (default: build-package) and
# the recipes of the README:
# - `cmake --install` into a scratch home's ~/.local (the program in bin/,
#   stripped, --help naming the list of keys where it is) and, with DESTDIR,
#   for /usr and /usr/local (the program in games/); the man page through
#   groff's warnings;
# - the packages: their fields, lintian --pedantic, hardening-check on the
#   packaged program, the debug symbols' package, the desktop entry, the
#   AppStream metadata and the icons; both installed into a scratch root
#   with dpkg --root, never on this machine;
# - the messages of a configuration that misses a dependency;
# - the recipes in either order, each in a scratch copy of the sources:
#   scripts/run.sh, then the plain recipe, then the install; the plain
#   recipe, then scripts/run.sh, then scripts/package.sh, whose packages,
#   made in another folder from another copy, must be the same bytes.
# Prints each failing check with its output, then "N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build-package}" && pwd -P) || exit 1
sources=$(pwd -P)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
homepage=$(sed -n 's/^CMAKE_PROJECT_HOMEPAGE_URL:STATIC=//p' "$build/CMakeCache.txt")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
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

# The files an install puts under its prefix, the program aside.
installedFiles=(share/man/man6/brainteasers.6.gz share/doc/brainteasers/README.md
                share/doc/brainteasers/keys.md share/doc/brainteasers/copyright
                share/doc/brainteasers/changelog.gz
                share/applications/org.example.brainteasers.desktop
                share/metainfo/org.example.brainteasers.metainfo.xml
                share/icons/hicolor/scalable/apps/brainteasers.svg
                share/icons/hicolor/48x48/apps/brainteasers.png)

# installedUnder PREFIX PROGRAM-FOLDER: every file in place, and no program
# in the other folder.
installedUnder() {
  local file missing=0 other=bin
  [[ $2 == bin ]] && other=games
  for file in "$2/brainteasers" "${installedFiles[@]}"; do
    [[ -f $1/$file ]] || { echo "not installed: $1/$file"; missing=1; }
  done
  [[ ! -e $1/$other/brainteasers ]] || { echo "installed in $other/ as well"; missing=1; }
  return "$missing"
}

showsVersion() {
  local shown
  shown=$("$1" --version) || return 1
  [[ $shown == "brainteasers $version" ]] || { echo "--version printed: $shown"; return 1; }
}

# namesKeysAt PROGRAM KEYS: --help names the list of keys by the path KEYS,
# and a file is there.
namesKeysAt() {
  local help named
  help=$("$1" --help) || return 1
  named=$(sed -n 's/^The keys: brainteasers(6) and \(.*\)\.$/\1/p' <<<"$help")
  [[ $named == "$2" ]] || { echo "--help names the keys as '$named', not $2"; return 1; }
  [[ -f $named ]] || { echo "--help names $named, which does not exist"; return 1; }
}

# isStripped FILE: no symbol table and no debug information left.
isStripped() {
  local sections
  sections=$(readelf -S -W "$1") || return 1
  ! grep -qE ' \.(symtab|debug_info) ' <<<"$sections" || { echo "$1 is not stripped"; return 1; }
}

home=$scratch/home
userInstall() {
  cmake --install "$build" --prefix "$home/.local" >/dev/null && installedUnder "$home/.local" bin
}

# /usr and /usr/local keep the program in games/, as Debian keeps games.
distributionInstalls() {
  local prefix wrong=0
  for prefix in /usr /usr/local; do
    DESTDIR=$scratch/destdir cmake --install "$build" --prefix "$prefix" >/dev/null || return 1
    installedUnder "$scratch/destdir$prefix" games || wrong=1
    namesKeysAt "$scratch/destdir$prefix/games/brainteasers" \
      "$scratch/destdir$prefix/share/doc/brainteasers/keys.md" || wrong=1
  done
  return "$wrong"
}

manPageWithoutWarnings() {
  local warnings
  warnings=$(zcat "$home/.local/share/man/man6/brainteasers.6.gz" | groff -man -ww -z 2>&1) || return 1
  [[ -z $warnings ]] || { printf '%s\n' "$warnings"; return 1; }
}

check "cmake --install --prefix ~/.local puts the program in bin/ and every file in place" userInstall
check "the program installed in ~/.local/bin runs" showsVersion "$home/.local/bin/brainteasers"
check "its --help names the list of keys where the install put it" \
  namesKeysAt "$home/.local/bin/brainteasers" "$home/.local/share/doc/brainteasers/keys.md"
check "cmake --install installs the program stripped" isStripped "$home/.local/bin/brainteasers"
check "cmake --install for /usr and /usr/local puts the program in games/" distributionInstalls
check "groff -man -ww -z warns of nothing in the man page" manPageWithoutWarnings

deb=$build/brainteasers_${version}_$(dpkg --print-architecture).deb
dbgsym=$build/brainteasers-dbgsym_${version}_$(dpkg --print-architecture).ddeb
contents=$scratch/contents
packaged=$contents/usr/games/brainteasers
unpacks() {
  [[ -f $deb && -f $dbgsym ]] || { ls "$build"; return 1; }
  dpkg-deb -x "$deb" "$contents" && dpkg-deb -x "$dbgsym" "$contents"
}

field() { dpkg-deb -f "$1" "$2"; }

packageFields() {
  local wrong=0
  [[ $(field "$deb" Package) == brainteasers ]] || { echo "Package is not brainteasers"; wrong=1; }
  [[ $(field "$deb" Section) == games ]] || { echo "Section is not games"; wrong=1; }
  [[ $(field "$deb" Version) == "$version" ]] || { echo "Version is not $version"; wrong=1; }
  # The project's own name and address, the Homepage the project's.
  [[ $(field "$deb" Maintainer) =~ ^brainteasers\ [a-z\ ]*\<[^@\>]+@[^\>]+\>$ ]] ||
    { echo "Maintainer is $(field "$deb" Maintainer)"; wrong=1; }
  [[ -n $homepage && $(field "$deb" Homepage) == "$homepage" ]] ||
    { echo "Homepage is $(field "$deb" Homepage), the project's $homepage"; wrong=1; }
  # Depends comes from dpkg-shlibdeps: at least the C library.
  [[ $(field "$deb" Depends) == *libc6* ]] || { echo "Depends lacks libc6"; wrong=1; }
  [[ $(field "$deb" Description | wc -l) -gt 1 ]] || { echo "no long description"; wrong=1; }
  return "$wrong"
}

# The symbols' package holds the debug information of the packaged
# program, found by its build id as gdb looks for it.
debugSymbols() {
  local id debugFile
  id=$(readelf -n "$packaged" | sed -n 's/^ *Build ID: //p')
  [[ -n $id ]] || { echo "the packaged program has no build id"; return 1; }
  debugFile=$contents/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  [[ -f $debugFile ]] || { echo "no $debugFile"; dpkg-deb -c "$dbgsym"; return 1; }
  readelf -S -W "$debugFile" | grep -q ' \.debug_info ' || { echo "$debugFile has no debug_info"; return 1; }
  [[ $(field "$dbgsym" Depends) == "brainteasers (= $version)" ]] ||
    { echo "the symbols' package depends on: $(field "$dbgsym" Depends)"; return 1; }
  readelf -S -W "$packaged" | grep -q ' \.gnu_debuglink ' || { echo "no debug link"; return 1; }
}

# Every line of hardening-check. Control flow protection is marked in a
# program only when every object linked into it is, the C library's start
# files included; where the C library has none (Debian 12), the mark cannot
# be there, and the program's own objects are checked for it instead.
hardened() {
  local options=() startFile object unmarked=0
  startFile=$(g++ -print-file-name=Scrt1.o)
  if ! readelf -n "$startFile" | grep -q 'x86 feature: IBT, SHSTK'; then
    options+=(--nocfprotection)
    echo "the C library's $startFile has no control flow protection mark: checking the program's own objects"
    while IFS= read -r object; do
      readelf -n "$object" | grep -q 'x86 feature: IBT, SHSTK' || { echo "not protected: $object"; unmarked=1; }
    done < <(find "$build/CMakeFiles" -name '*.o')
  fi
  hardening-check "${options[@]}" "$packaged" && ((unmarked == 0))
}

lintianPedantic() {
  local report
  report=$(lintian --pedantic "$deb" "$dbgsym" 2>&1)
  printf '%s\n' "$report"
  ! grep -qE '^[EW]: ' <<<"$report"
}

desktopEntry() {
  local entry=$contents/usr/share/applications/org.example.brainteasers.desktop
  desktop-file-validate "$entry" || return 1
  grep -qx 'Terminal=true' "$entry" || { echo "the entry does not open a terminal"; return 1; }
  grep -qx 'Categories=Game;LogicGame;' "$entry" || { echo "not in Game and LogicGame"; return 1; }
  appstreamcli validate --no-net --pedantic \
    "$contents/usr/share/metainfo/org.example.brainteasers.metainfo.xml"
}

# The icon at each size the theme looks for, drawn from the SVG kept beside
# them, and as large as its folder says.
icons() {
  local png size wrong=0
  scripts/render-icons.sh --check || wrong=1
  for png in "$contents"/usr/share/icons/hicolor/*x*/apps/brainteasers.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    file "$png" | grep -q "PNG image data, ${size/x/ x }," || { file "$png"; wrong=1; }
  done
  return "$wrong"
}

# Both packages installed into a scratch root with its own package
# database, then removed: this machine's packages stay as they are.
root=$scratch/root
scratchRootInstall() {
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" &&
    touch "$root/var/lib/dpkg/status" || return 1
  local dpkg=(dpkg "--root=$root" --log=/dev/null --force-depends --force-not-root)
  "${dpkg[@]}" -i "$deb" "$dbgsym" >/dev/null || return 1
  showsVersion "$root/usr/games/brainteasers" || return 1
  namesKeysAt "$root/usr/games/brainteasers" "$root/usr/share/doc/brainteasers/keys.md" || return 1
  "${dpkg[@]}" -r brainteasers-dbgsym brainteasers >/dev/null || return 1
  [[ ! -e $root/usr/games/brainteasers ]] || { echo "dpkg -r left the program"; return 1; }
}

check "cpack made the package and the debug symbols' package" unpacks
check "the package has its name, section games, the version, Maintainer, Homepage, Depends and a long description" \
  packageFields
check "the packaged program is stripped" isStripped "$packaged"
check "brainteasers-dbgsym holds the packaged program's debug symbols" debugSymbols
check "hardening-check passes the packaged program" hardened
check "lintian --pedantic reports no error or warning" lintianPedantic
check "the desktop entry and the AppStream metadata are valid" desktopEntry
check "the icons are drawn from the SVG at the sizes of their folders" icons
check "dpkg --root installs both packages into a scratch root, where the program runs" \
  scratchRootInstall

# Each dependency hidden from a configuration in turn: its message names
# the Debian package to install. Each case: the environment, the CMake
# argument that hide it, and the message.
namesMissingPackages() {
  local wrong=0 environment argument message log
  local multiarch
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  while IFS='|' read -r environment argument message; do
    log=$(env $environment cmake -S . -B "$scratch/configured" "$argument" 2>&1)
    rm -rf "$scratch/configured"
    [[ $log == *"$message"* ]] ||
      { echo "with $environment $argument, no \"$message\":"; printf '%s\n' "$log"; wrong=1; }
  done <<CASES
|-DPKG_CONFIG_EXECUTABLE=/nonexistent|pkg-config not found (Debian: pkg-config)
PKG_CONFIG_LIBDIR=/nonexistent|-DBUILD_TESTING=OFF|ALSA development files not found (Debian: libasound2-dev)
|-DCMAKE_IGNORE_PATH=/usr/include;/usr/lib/$multiarch;/lib/$multiarch|(Debian: libncurses-dev)
CASES
  return "$wrong"
}

check "a configuration missing pkg-config, ALSA or the terminfo library names the Debian package" \
  namesMissingPackages

# copySources FOLDER: the sources as they are, without build folders.
copySources() {
  mkdir -p "$1" &&
    tar -C "$sources" --exclude='./build*' --exclude=node_modules --exclude=./.git -cf - . |
    tar -C "$1" -xf -
}

plainRecipe() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && cmake --build build >/dev/null
}

runScript() {
  local shown
  shown=$(scripts/run.sh --version) || return 1
  [[ $shown == "brainteasers $version" ]] || { echo "scripts/run.sh --version printed: $shown"; return 1; }
}

runThenPlainThenInstall() {
  copySources "$scratch/one/brainteasers" && cd "$scratch/one/brainteasers" || return 1
  runScript && plainRecipe || return 1
  cmake --install build --prefix "$scratch/one/home/.local" >/dev/null || return 1
  installedUnder "$scratch/one/home/.local" bin
}

plainThenRunThenPackage() {
  copySources "$scratch/two/sources" && cd "$scratch/two/sources" || return 1
  plainRecipe && runScript || return 1
  scripts/package.sh build-elsewhere >/dev/null || return 1
  cmp "$deb" build-elsewhere/"${deb##*/}" && cmp "$dbgsym" build-elsewhere/"${dbgsym##*/}"
}

check "scripts/run.sh, then the plain recipe, then cmake --install, in a scratch copy" \
  runThenPlainThenInstall
check "the plain recipe, then scripts/run.sh, then scripts/package.sh, in another copy, gives the same packages byte for byte" \
  plainThenRunThenPackage

echo "$passed passed, $failed failed"
((failed == 0))
