#!/usr/bin/env bash
# C host programs on varnelo_qr.dll under Wine, built by hand with MinGW
# against an installed tree (-I/-L/-lvarnelo_qr, the DLL copied beside them,
# as a host ships it): the DLL exports only the C interface; qr_text prints
# the symbol qrgen.exe makes of the same text at the same level; qr_window
# shows the code in its window through the window binding, read from the
# screen and decoded, and after a click the code is gone from the window.
#
#   wine_c_test.sh SOURCE_DIR WORK_DIR --build BUILD_DIR     installs BUILD_DIR first
#   wine_c_test.sh SOURCE_DIR WORK_DIR --prefix PREFIX QRGEN_EXE
set -euo pipefail
src=$1 work=$2 from=$3 dir=$4
test_name=wine_c_test
source "$src/tests/capi/common.sh"
source "$src/tools/wine-env.sh"
run() { "$src/tools/wine-exec" "$@"; }

rm -rf "$work"
mkdir -p "$work/hosts"
if [[ $from == --build ]]; then
  prefix=$work/prefix qrgen=$dir/bin/qrgen.exe
  for component in development libraries; do
    cmake --install "$dir" --prefix "$prefix" --component $component >>"$work/install.log" ||
      fail "cmake --install failed"
  done
else
  prefix=$dir qrgen=$5
fi
dll=$prefix/bin/varnelo_qr.dll
implib=$(find "$prefix" -name 'libvarnelo_qr.dll.a' | head -1)
[[ -f $dll && -n $implib && -f $prefix/include/varnelo/qr.h && -f $qrgen ]] ||
  fail "no varnelo_qr.dll, import library, varnelo/qr.h or qrgen.exe in $prefix"

exports=$(x86_64-w64-mingw32-objdump -p "$dll" |
  awk '/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next } table && NF == 0 { table = 0 }
       table { print $NF }')
foreign=$(grep -v '^varnelo_qr_' <<<"$exports" || true)
[[ -z $foreign ]] || fail "varnelo_qr.dll exports more than the C interface: $foreign"
for name in varnelo_qr_encode_text varnelo_qr_encode_segments varnelo_qr_window_attach \
    varnelo_qr_window_detach; do
  grep -qx "$name" <<<"$exports" || fail "varnelo_qr.dll does not export $name"
done

# Built as a host outside the tree builds them, the DLL beside the programs.
cc=(x86_64-w64-mingw32-gcc -Wall -Wextra -Werror -I"$prefix/include")
link=(-L"$(dirname "$implib")" -lvarnelo_qr -static-libgcc)
"${cc[@]}" -std=c89 -Wpedantic "$src/examples/qr_text.c" "${link[@]}" -o "$work/hosts/qr_text.exe" \
  2>"$work/cc.log" || { cat "$work/cc.log" >&2; fail "qr_text.c does not build against $prefix"; }
"${cc[@]}" -std=c99 "$src/examples/qr_window.c" "${link[@]}" -lgdi32 -luser32 \
  -o "$work/hosts/qr_window.exe" 2>"$work/cc.log" ||
  { cat "$work/cc.log" >&2; fail "qr_window.c does not build against $prefix"; }
cp "$dll" "$work/hosts/"

cases=0
while IFS='|' read -r text level; do
  run "$qrgen" -t pbm -s 1 --margin 4 -l "$level" -o "$work/ref.pbm" "$text" ||
    fail "qrgen.exe cannot encode '$text'"
  pbm_half_blocks "$work/ref.pbm" >"$work/expected.txt"
  run "$work/hosts/qr_text.exe" "$text" "$level" | tr -d '\r' >"$work/printed.txt" ||
    fail "qr_text.exe failed on '$text'"
  same_print "$work/expected.txt" "$work/printed.txt" qr_text.exe "$text" "$level"
  cases=$((cases + 1))
done <<'CASES'
HELLO WORLD|M
https://example.org/?q=varnelo|L
0123456789 under Wine|H
CASES

# The window host, on the test run's display (or one of its own).
wine_prepare || fail "the Wine prefix could not be prepared"
display_ensure || fail "no X display"
pid=
trap 'if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; fi; display_stop' EXIT
text="https://example.org/window?host=c"
# Not through a shell function: $! must be the program's own process.
LC_ALL=$VARNELO_WINE_LOCALE LANG=$VARNELO_WINE_LOCALE \
  wine "$work/hosts/qr_window.exe" "$text" Q >"$work/window.log" 2>&1 &
pid=$!
window=
for _ in $(seq 1 300); do
  window=$(xdotool search --onlyvisible --name '^Varnelo QR window$' 2>/dev/null | head -1 || true)
  [[ -n $window ]] && grep -q attached "$work/window.log" && break
  window=
  kill -0 "$pid" 2>/dev/null || fail "qr_window.exe ended: $(cat "$work/window.log")"
  sleep 0.1
done
[[ -n $window ]] || fail "qr_window.exe shows no window: $(cat "$work/window.log")"
eval "$(xdotool getwindowgeometry --shell "$window")"
shot() { # file: the window's area of the screen, in a white border a reader needs
  /usr/bin/import -display "$DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
    "$work/screen.png" && /usr/bin/convert "$work/screen.png" -bordercolor white -border 40 "$1"
}
read_back() { zbarimg -q --raw "$1" 2>/dev/null | sed '$s/\r$//' || true; }
# The first paint may still be on its way.
decoded=
for _ in $(seq 1 50); do
  shot "$work/attached.png"
  decoded=$(read_back "$work/attached.png")
  [[ -n $decoded ]] && break
  sleep 0.2
done
[[ $decoded == "$text" ]] || fail "the window's code reads '$decoded', not '$text'"

# A click detaches: the window paints itself (white) again.
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
for _ in $(seq 1 100); do
  grep -q detached "$work/window.log" && break
  sleep 0.1
done
grep -q detached "$work/window.log" || fail "qr_window.exe did not detach on a click"
for _ in $(seq 1 50); do
  shot "$work/detached.png"
  decoded=$(read_back "$work/detached.png")
  [[ -z $decoded ]] && break
  sleep 0.2
done
[[ -z $decoded ]] || fail "the window still shows a code after the detach: '$decoded'"
# The middle of the client area: modules before, the window's white after.
dark_middle() { # file
  /usr/bin/convert "$1" -gravity center -crop 100x100+0+0 +repage -colorspace Gray \
    -threshold 50% -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}
(($(dark_middle "$work/attached.png") > 0)) || fail "no dark modules in the middle of the window"
dark=$(dark_middle "$work/detached.png")
((dark == 0)) || fail "$dark dark pixels in the middle of the window after the detach"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
echo "wine_c_test: $cases texts printed alike by qr_text.exe and qrgen.exe; the window host's code read from the screen and gone after the detach"
