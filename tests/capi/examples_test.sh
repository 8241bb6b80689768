#!/usr/bin/env bash
# The library from an installed tree, as host programs in three languages
# meet it: a C program compiled by hand with -I/-L/-lvarnelo_qr, the examples
# (C and C++) built with find_package, and the Python script through ctypes. Each prints
# the symbol with half blocks; all must print what qrgen makes of the same
# text at the same level.
#
#   examples_test.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
src=$1 build=$2 work=$3
test_name=examples_test
source "$src/tests/capi/common.sh"

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed"
libdir=$(dirname "$(find "$prefix" -name 'libvarnelo_qr.so' | head -1)")
[[ -f $libdir/libvarnelo_qr.so && -f $prefix/include/varnelo/qr.h ]] ||
  fail "libvarnelo_qr.so or varnelo/qr.h is not installed"

# Only the C interface leaves the library.
foreign=$(nm -D --defined-only "$libdir/libvarnelo_qr.so" | awk '{print $3}' | grep -v '^varnelo_qr_' || true)
[[ -z $foreign ]] || fail "the library exports more than the C interface: $foreign"

# A C89 program outside the tree, with nothing but the installed prefix.
cc -std=c89 -Wall -Wextra -Wpedantic -Werror "$src/examples/qr_text.c" -I"$prefix/include" \
  -L"$libdir" -lvarnelo_qr -Wl,-rpath,"$libdir" -o "$work/qr_text_cc" 2>"$work/cc.log" ||
  { cat "$work/cc.log" >&2; fail "qr_text.c does not build with -I/-L/-lvarnelo_qr"; }

# The examples with find_package.
config=$(find "$prefix" -path '*/cmake/Varnelo/VarneloConfig.cmake' -printf '%h\n' | head -1)
cmake -S "$src/examples" -B "$work/examples" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVarnelo_DIR="$config" >"$work/examples.log" 2>&1 &&
  cmake --build "$work/examples" >>"$work/examples.log" 2>&1 ||
  { cat "$work/examples.log" >&2; fail "the examples do not build against the installed tree"; }

# qrgen's own picture of the symbol: its one-pixel-a-module bitmap with the
# four-module border, turned into half blocks here.
reference() { # text, level
  "$prefix/bin/qrgen" -t pbm -s 1 --margin 4 -l "$2" -o "$work/ref.pbm" "$1" ||
    fail "qrgen cannot encode '$1'"
  pbm_half_blocks "$work/ref.pbm"
}

export VARNELO_QR_LIBRARY=$libdir/libvarnelo_qr.so
cases=0
while IFS='|' read -r text level; do
  reference "$text" "$level" >"$work/expected.txt"
  # qrgen's own half blocks, where it has them, say the same.
  if "$prefix/bin/qrgen" -t utf8 --margin 4 -l "$level" -o "$work/qrgen_utf8.txt" "$text" 2>/dev/null; then
    cmp -s "$work/expected.txt" "$work/qrgen_utf8.txt" || fail "qrgen -t utf8 and -t pbm differ for '$text'"
  fi
  for program in "$work/qr_text_cc" "$work/examples/qr_text_c" "$work/examples/qr_text" \
      "python3 $src/examples/qr_text.py"; do
    # shellcheck disable=SC2086
    $program "$text" "$level" >"$work/printed.txt" || fail "$program failed on '$text'"
    same_print "$work/expected.txt" "$work/printed.txt" "$program" "$text" "$level"
  done
  cases=$((cases + 1))
done <<'CASES'
HELLO WORLD|M
https://example.org/?q=varnelo&n=1|L
Grüße, 日本語 and 0123456789|Q
a|H
CASES

# A text no symbol holds: every program says so with exit status 1.
long=$(head -c 3000 /dev/zero | tr '\0' 'x')
for program in "$work/qr_text_cc" "$work/examples/qr_text" "python3 $src/examples/qr_text.py"; do
  rc=0
  # shellcheck disable=SC2086
  $program "$long" L >/dev/null 2>"$work/err.txt" || rc=$?
  [[ $rc == 1 ]] || fail "$program: status $rc for a text that does not fit"
  grep -q "does not fit" "$work/err.txt" || fail "$program: no message for a text that does not fit"
done
echo "examples_test: $cases texts printed alike by C (by hand and find_package), C++ and Python, and by qrgen"
