#!/usr/bin/env bash
# The C example against varnelo_qr.dll under Wine: the DLL exports only the
# C interface, and the program prints the symbol qrgen.exe makes of the same
# text at the same level (qrgen's one-pixel-a-module bitmap, turned into half
# blocks here).
#
#   wine_c_test.sh SOURCE_DIR BIN_DIR WORK_DIR
set -euo pipefail
src=$1 bin=$2 work=$3

fail() { echo "wine_c_test: $*" >&2; exit 1; }
run() { "$src/tools/wine-exec" "$@"; }

rm -rf "$work"
mkdir -p "$work"
[[ -f $bin/varnelo_qr.dll && -f $bin/capi_qr_text.exe ]] || fail "no varnelo_qr.dll or capi_qr_text.exe in $bin"
foreign=$(x86_64-w64-mingw32-objdump -p "$bin/varnelo_qr.dll" |
  awk '/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next } table && NF == 0 { table = 0 }
       table { print $NF }' | grep -v '^varnelo_qr_' || true)
[[ -z $foreign ]] || fail "varnelo_qr.dll exports more than the C interface: $foreign"
exported=$(x86_64-w64-mingw32-objdump -p "$bin/varnelo_qr.dll" | grep -c 'varnelo_qr_encode_text' || true)
((exported > 0)) || fail "varnelo_qr.dll does not export varnelo_qr_encode_text"

cases=0
while IFS='|' read -r text level; do
  run "$bin/qrgen.exe" -t pbm -s 1 --margin 4 -l "$level" -o "$work/ref.pbm" "$text" ||
    fail "qrgen.exe cannot encode '$text'"
  python3 - "$work/ref.pbm" >"$work/expected.txt" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
fields = data.split(maxsplit=3)
assert fields[0] == b"P4", "not a binary PBM"
width, height, bits = int(fields[1]), int(fields[2]), fields[3]
row_bytes = (width + 7) // 8
def dark(x, y):
    return y < height and bits[y * row_bytes + x // 8] >> (7 - x % 8) & 1 == 1
cells = " \u2580\u2584\u2588"
out = "".join("".join(cells[dark(x, y) + 2 * dark(x, y + 1)] for x in range(width)) + "\n"
              for y in range(0, height, 2))
sys.stdout.buffer.write(out.encode("utf-8"))
PY
  run "$bin/capi_qr_text.exe" "$text" "$level" | tr -d '\r' >"$work/printed.txt" ||
    fail "capi_qr_text.exe failed on '$text'"
  if ! cmp -s "$work/expected.txt" "$work/printed.txt"; then
    diff "$work/expected.txt" "$work/printed.txt" >&2 || true
    fail "capi_qr_text.exe prints another symbol than qrgen.exe for '$text' at $level"
  fi
  cases=$((cases + 1))
done <<'CASES'
HELLO WORLD|M
https://example.org/?q=varnelo|L
0123456789 under Wine|H
CASES
echo "wine_c_test: $cases texts printed alike by the C program on varnelo_qr.dll and by qrgen.exe"
