#!/usr/bin/env bash
# A shared build of the portable library (BUILD_SHARED_LIBS=ON): installed
# and used like the static one (install_test.sh), and its export table holds
# the public API and nothing of the library's internals.
#
#   shared_library_test.sh SOURCE_DIR WORK_DIR VERSION "PORTABLE HEADERS"
set -euo pipefail
src=$1 work=$2 version=$3 portable_entries=$4

fail() { echo "shared_library_test: $*" >&2; exit 1; }

# The tree is kept between runs, so that a second run only rebuilds what changed.
build=$work/build
mkdir -p "$work"
if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DVARNELO_BENCH=OFF >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "configure"; }
fi
cmake --build "$build" --target installables varnelo_qr_encode varnelo_qr_export \
  >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "build"; }

bash "$src/tests/install/install_test.sh" native "$src" "$work/install" "$version" \
  "$portable_entries" "" --build "$build" || fail "the shared library does not serve a host program"
prefix=$work/install/prefix
so=$prefix/lib/libvarnelo_qrcpp.so

# A real shared library with a versioned name, used by the example.
readelf -d "$so" | grep -q 'SONAME.*\[libvarnelo_qrcpp\.so\.0\]' || fail "SONAME is not libvarnelo_qrcpp.so.0"
readelf -d "$work/install/examples/qr_svg" | grep -q 'NEEDED.*\[libvarnelo_qrcpp\.so\.0\]' ||
  fail "the example does not use the shared library"

# Names the installed headers declare.
declared=$work/declared.txt
find "$prefix/include" -name '*.h' -exec cat {} + | grep -oE '\b[A-Za-z_][A-Za-z0-9_]*\b' |
  sort -u >"$declared"

# The name a demangled symbol of ours is declared under: the first component
# after varnelo::qr:: ("QrEncoder" for varnelo::qr::QrEncoder::EncodeMatrix(...)).
declared_name() {
  sed -E 's/^(typeinfo name for |typeinfo for |vtable for |VTT for |guard variable for )//' |
    sed -nE 's/^varnelo::qr::([A-Za-z_][A-Za-z0-9_]*).*/\1/p'
}

exported=$work/exported.txt
nm -D --defined-only -C "$so" | cut -d' ' -f3- | sort -u >"$exported"
problems=0
while IFS= read -r symbol; do
  case $symbol in
    varnelo::qr::*|"typeinfo"*" for varnelo::qr::"*|"vtable for varnelo::qr::"*)
      name=$(declared_name <<<"$symbol")
      grep -qx "$name" "$declared" ||
        { echo "shared_library_test: exports an internal name: $symbol" >&2; problems=1; } ;;
    std::*|__gnu_cxx::*|"typeinfo"*" for std::"*|"vtable for std::"*|"guard variable for std::"*)
      ;;  # instances of standard templates, weak, as in every C++ library
    *) echo "shared_library_test: exports a foreign name: $symbol" >&2; problems=1 ;;
  esac
done <"$exported"
((problems == 0)) || fail "the export table holds more than the public API"

for name in QrEncoder::EncodeMatrix MakeSymbolView SaveToFile MakeWifi; do
  grep -qE "^varnelo::qr::$name(\[abi:cxx11\])?\(" "$exported" || fail "$name is not exported"
done

# The internals exist and are not exported: functions of the library's own
# objects under names no installed header declares.
internal=$(nm -C -g --defined-only "$build/lib/libvarnelo_qr_encode.a" "$build/lib/libvarnelo_qr_export.a" |
  awk '$2 == "T" { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | grep '^varnelo::qr::' | sort -u |
  while IFS= read -r symbol; do
    name=$(declared_name <<<"$symbol")
    grep -qx "$name" "$declared" || echo "$symbol"
  done)
[[ -n $internal ]] || fail "found no internal function to look for"
while IFS= read -r symbol; do
  ! grep -qxF "$symbol" "$exported" || fail "exports the internal $symbol"
done <<<"$internal"

echo "shared_library_test: $(grep -c '^varnelo::qr::' "$exported") symbols of the API exported," \
  "$(wc -l <<<"$internal") internal ones hidden"
