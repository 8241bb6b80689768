#!/usr/bin/env bash
# Checks the packages tools/package made, as their users would meet them.
#
#   check_packages.sh SOURCE_DIR WORK_DIR --deb FILE
#   check_packages.sh SOURCE_DIR WORK_DIR --zip FILE
#
# The version they must carry is the one in the project's CMakeLists.txt.
# Both: qrgen -V names that version.
# Debian package: its name and version; a dependency on the package of every
# shared library the program needs; the MIT licence in the copyright file;
# lintian without errors; unpacked with dpkg -x, qrgen makes a code that
# decodes, and the library serves a host program (tests/install/install_test.sh).
# Windows zip: its name and layout; qrgen.exe makes a code that decodes and
# varnelo.exe opens its window under Wine; the development folder serves a
# MinGW host program, C hosts included (tests/capi/wine_c_test.sh).
set -euo pipefail
src=$1 work=$2 kind=$3 package=$(realpath "$4")

fail() { echo "check_packages: $(basename "$package"): $*" >&2; exit 1; }
decodes() { # image, text
  local got
  got=$(zbarimg -q --raw "$1" 2>/dev/null | sed '$s/\r$//') || true
  [[ $got == "$2" ]] || fail "$1 reads '$got', not '$2'"
}
entries() { # VARNELO_PORTABLE_HEADERS or VARNELO_WINDOWS_HEADERS: the public entry headers
  sed -n "s/^set($1 \(.*\))\$/\1/p" "$src/cmake/Install.cmake"
}

version=$(sed -n 's/^project(Varnelo VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
[[ -n $version ]] || fail "no version in CMakeLists.txt"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
portable_entries=$(entries VARNELO_PORTABLE_HEADERS)
windows_entries=$(entries VARNELO_WINDOWS_HEADERS)
[[ -n $portable_entries && -n $windows_entries ]] || fail "no entry headers in cmake/Install.cmake"
text="Varnelo package check 0123"

if [[ $kind == --deb ]]; then
  arch=$(dpkg --print-architecture)
  [[ $(basename "$package") == "varnelo_${version}_${arch}.deb" ]] || fail "unexpected file name"
  [[ $(dpkg-deb -f "$package" Version) == "$version" ]] || fail "Version is not $version"
  depends=$(dpkg-deb -f "$package" Depends)

  dpkg-deb -x "$package" root
  qrgen=root/usr/bin/qrgen
  [[ -x $qrgen ]] || fail "no usr/bin/qrgen"
  # Every shared library qrgen links (its own NEEDED entries; what those load
  # in turn their packages bring) comes from a package it depends on.
  owner_of() { # library path: the package that installed it (the link or its
    # target, under /lib or /usr/lib: dpkg knows the path the package has)
    local candidate real
    real=$(readlink -f "$1")
    for candidate in "$1" "$real" "${1#/usr}" "/usr$1" "${real#/usr}" "/usr$real"; do
      dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1 && return 0
    done
  }
  while read -r library path; do
    owner=$(owner_of "$path")
    [[ -n $owner ]] || fail "no installed package holds $path"
    tr ',|' '\n\n' <<<"$depends" | sed -e 's/([^)]*)//' -e 's/ //g' | grep -qxF "$owner" || fail "needs $library ($owner) but Depends: $depends"
  done < <(ldd "$qrgen" | awk -v needed="$(readelf -d "$qrgen" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')" '
    BEGIN { n = split(needed, names, "\n"); for (i = 1; i <= n; i++) direct[names[i]] = 1 }
    $2 == "=>" && $3 ~ /^\// && ($1 in direct) { print $1, $3 }')

  grep -qx 'License: MIT' root/usr/share/doc/varnelo/copyright || fail "copyright names no MIT licence"
  lintian --fail-on error --tag-display-limit 0 "$package" >lintian.txt 2>&1 ||
    { cat lintian.txt >&2; fail "lintian reports errors"; }
  sed 's/^/lintian: /' lintian.txt | grep -v 'running with root privileges' || true

  [[ $("$qrgen" -V) == "qrgen $version" ]] || fail "qrgen -V does not say $version"
  "$qrgen" -t pbm -o code.pbm "$text" || fail "qrgen failed"
  decodes code.pbm "$text"
  bash "$src/tests/install/install_test.sh" native "$src" "$work/install" "$version" \
    "$portable_entries" "" --prefix "$work/root/usr" || fail "the packaged library"
  echo "check_packages: $(basename "$package") works (Depends: $depends)"

elif [[ $kind == --zip ]]; then
  name=varnelo-$version-win64
  [[ $(basename "$package") == "$name.zip" ]] || fail "unexpected file name"
  python3 -m zipfile -e "$package" unzipped
  top=$(find unzipped -mindepth 1 -maxdepth 1 -printf '%P\n')
  [[ $top == "$name" ]] || fail "the zip holds '$top', not one folder $name"
  mv "unzipped/$name" .
  listing=$(cd "$name" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort | paste -sd' ')
  [[ $listing == "LICENSE.txt README.md development qrgen.exe varnelo.exe" ]] ||
    fail "the folder holds: $listing"
  grep -q '^MIT License' "$name/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"

  wine_exec=$src/tools/wine-exec
  shown=$("$wine_exec" "$name/qrgen.exe" -V 2>/dev/null) || fail "qrgen.exe -V failed"
  [[ ${shown%$'\r'} == "qrgen $version" ]] || fail "qrgen.exe -V says '$shown', not $version"
  "$wine_exec" "$name/qrgen.exe" -t png -s 6 -o code.png "$text" >/dev/null 2>qrgen.txt ||
    { cat qrgen.txt >&2; fail "qrgen.exe failed"; }
  decodes code.png "$text"

  # varnelo.exe must show its window (on the display of the test run, or on
  # one of its own).
  (
    source "$src/tools/wine-env.sh"
    wine_prepare && display_ensure || exit 1
    LC_ALL=$VARNELO_WINE_LOCALE LANG=$VARNELO_WINE_LOCALE wine "$name/varnelo.exe" >/dev/null 2>&1 &
    pid=$!
    shown=
    for _ in $(seq 1 300); do
      if xdotool search --onlyvisible --pid "$pid" --name 'Varnelo' >/dev/null 2>&1; then
        shown=1
        break
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    display_stop
    [[ -n $shown ]]
  ) || fail "varnelo.exe shows no window under Wine"

  bash "$src/tests/install/install_test.sh" windows "$src" "$work/install" "$version" \
    "$portable_entries" "$windows_entries" --prefix "$work/$name/development" ||
    fail "the development folder"
  # The stripped varnelo_qr.dll serves C hosts: the text example and the window host.
  bash "$src/tests/capi/wine_c_test.sh" "$src" "$work/capi" --prefix "$work/$name/development" \
    "$work/$name/qrgen.exe" || fail "the C hosts on varnelo_qr.dll"
  echo "check_packages: $(basename "$package") works"
else
  echo "usage: check_packages.sh SOURCE_DIR WORK_DIR --deb|--zip FILE" >&2
  exit 2
fi
