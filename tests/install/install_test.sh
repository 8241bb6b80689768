#!/usr/bin/env bash
# Uses an installed tree as a host program would: the installed headers on
# their own, find_package(Varnelo) with the examples, the package version
# file and pkg-config. Every symbol a program makes is decoded back.
#
#   install_test.sh native|windows SOURCE_DIR WORK_DIR VERSION \
#                   "PORTABLE HEADERS" "WINDOWS HEADERS" --build BUILD_DIR|--prefix PREFIX
# --build installs BUILD_DIR into a scratch prefix first and checks that the
# programs are there; --prefix takes a tree installed elsewhere (an unpacked
# package). The header lists name the public entry headers.
set -euo pipefail
mode=$1 src=$2 work=$3 version=$4 portable_entries=$5 windows_entries=$6 from=$7 dir=$8

fail() { echo "install_test: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
build=$src
if [[ $from == --build ]]; then
  build=$dir prefix=$work/prefix
  cmake --install "$dir" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed"
else
  prefix=$dir
fi
inc=$prefix/include/varnelo
config=$(find "$prefix" -path '*/cmake/Varnelo/VarneloConfig.cmake' -printf '%h\n' | head -1)
pcdir=$(find "$prefix" -path '*/pkgconfig/varnelo-qrcpp.pc' -printf '%h\n' | head -1)
[[ -d $inc && -n $config && -n $pcdir ]] || fail "no headers, CMake package or pkg-config file in $prefix"
libdir=${pcdir%/pkgconfig}

if [[ $mode == native ]]; then
  cxx=(g++)
  exe=
  run() { "$@"; }
  toolchain=()
else
  cxx=(x86_64-w64-mingw32-g++-posix)
  exe=.exe
  run() { "$src/tools/wine-exec" "$@"; }
  toolchain=(-DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake")
fi

# The libraries (and, from a build tree, the programs) are there.
libraries=(libvarnelo_qrcpp.a)
if [[ -e $libdir/libvarnelo_qrcpp.so ]]; then
  # A shared build: the host programs find the library in the prefix.
  libraries=(libvarnelo_qrcpp.so)
  export LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
fi
[[ $mode == windows ]] && libraries+=(libvarnelo_qrobject.a)
for f in "${libraries[@]}"; do
  [[ -f $libdir/$f ]] || fail "$f is not installed"
done
if [[ $from == --build ]]; then
  programs=(qrgen$exe)
  [[ $mode == windows ]] && programs+=(varnelo.exe)
  for f in "${programs[@]}"; do
    [[ -f $prefix/bin/$f ]] || fail "$f is not installed"
  done
fi

# Only public headers, no path into this tree, nothing platform-specific in
# the portable ones; nor a tree path in the package files.
# shellcheck disable=SC2086
python3 "$src/tests/install/check_headers.py" "$inc" --portable $portable_entries \
  --windows $windows_entries --c qr.h --forbid "$src" "$build" || fail "installed headers"
if grep -rlF -e "$src" -e "$build" "$config" "$pcdir"; then
  fail "a package file names the source or build tree"
fi

# Each installed header compiles on its own, with nothing but the installed
# include directory and a host program's usual warnings.
while IFS= read -r header; do
  printf '#include "%s"\n' "$header" |
    "${cxx[@]}" -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -x c++ \
      -I "$inc" - 2>"$work/header.log" ||
    { cat "$work/header.log" >&2; fail "$header does not compile on its own"; }
done < <(cd "$inc" && find . -name '*.h' | sed 's|^\./||' | sort)

# The package version file: this version, and a later minor version refused.
mkdir -p "$work/probe"
cat >"$work/probe/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(probe NONE)
find_package(Varnelo ${REQUEST} CONFIG REQUIRED ${COMPONENTS})
message(STATUS "Varnelo_VERSION=${Varnelo_VERSION}")
EOF
probe() { # build dir, request, components
  rm -rf "$work/$1"
  cmake -S "$work/probe" -B "$work/$1" -DVarnelo_DIR="$config" \
    -DREQUEST="$2" -DCOMPONENTS="$3" >"$work/$1.log" 2>&1
}
probe probe-same "$version" "" || { cat "$work/probe-same.log" >&2; fail "find_package($version)"; }
grep -q "Varnelo_VERSION=$version\$" "$work/probe-same.log" || fail "the package is not version $version"
IFS=. read -r major minor _ <<<"$version"
if probe probe-next "$major.$((minor + 1))" ""; then
  fail "find_package($major.$((minor + 1))) accepted version $version"
fi
if [[ $mode == native ]]; then
  ! probe probe-object "" "COMPONENTS;qr_object" || fail "the component qr_object was found natively"
else
  probe probe-object "" "COMPONENTS;qr_object" || { cat "$work/probe-object.log" >&2; fail "component qr_object"; }
fi

# The examples, built against the installed tree with find_package.
cmake -S "$src/examples" -B "$work/examples" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "${toolchain[@]}" -DVarnelo_DIR="$config" >"$work/examples.log" 2>&1 &&
  cmake --build "$work/examples" >>"$work/examples.log" 2>&1 ||
  { cat "$work/examples.log" >&2; fail "the examples do not build against the installed tree"; }

# Runs a program that writes a code to FILE (its first argument) and prints
# the text it encoded; the code must decode to that text.
check_code() { # name, program, FILE, args...
  local name=$1 program=$2 file=$3 printed decoded image
  shift 3
  printed=$(run "$program" "$file" "$@") || fail "$name failed"
  printed=${printed%$'\r'}
  image=$file
  if [[ $file == *.svg ]]; then
    image=${file%.svg}.png
    rsvg-convert "$file" -o "$image" || fail "$name: rsvg-convert cannot read $file"
  fi
  decoded=$(zbarimg -q --raw "$image" 2>/dev/null | sed '$s/\r$//') || true
  [[ -n $printed && $decoded == "$printed" ]] ||
    fail "$name: the code reads '$decoded', the program encoded '$printed'"
}

check_code "qr_svg (payload)" "$work/examples/qr_svg$exe" "$work/wifi.svg"
check_code "qr_svg (text)" "$work/examples/qr_svg$exe" "$work/text.svg" "HELLO 0123 installed"
if [[ $mode == windows ]]; then
  check_code "qr_png" "$work/examples/qr_png.exe" "$work/bookmark.png"
fi

# pkg-config: the same program built from the flags of varnelo-qrcpp.pc.
export PKG_CONFIG_PATH=$pcdir PKG_CONFIG_LIBDIR=$pcdir
[[ $(pkg-config --modversion varnelo-qrcpp) == "$version" ]] || fail "pkg-config --modversion"
read -r -a flags < <(pkg-config --cflags --libs --static varnelo-qrcpp)
link=()
[[ $mode == windows ]] && link=(-static)
"${cxx[@]}" -std=c++20 "$src/examples/qr_svg.cpp" "${flags[@]}" "${link[@]}" \
  -o "$work/qr_svg_pc$exe" 2>"$work/pkg-config.log" ||
  { cat "$work/pkg-config.log" >&2; fail "qr_svg does not build with pkg-config's flags"; }
check_code "qr_svg (pkg-config)" "$work/qr_svg_pc$exe" "$work/pc.svg" "pkg-config"

echo "install_test: the $mode tree in $prefix serves a host program"
