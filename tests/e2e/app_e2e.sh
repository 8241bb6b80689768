#!/usr/bin/env bash
# End-to-end test of varnelo.exe: click sources in the list with real X
# input, decode the code on the screen, click the code and decode the image
# the program put on the clipboard.
#
#   app_e2e.sh EXE SOURCE_DIR BUILD_DIR [DPI [APP_TEST_EXE]]
#
# With DPI (96 = 100 %), everything runs in a copy of the test prefix at that
# display scale, every position is scaled, and the code on the screen must be
# crisp (only black and white); APP_TEST_EXE's AppDpi tests then also run in
# that prefix, checking the layout from inside the program.
set -uo pipefail
exe=${1:?exe}
src=${2:?source dir}
build=${3:?build dir}
dpi=${4:-96}
app_test=${5:-}
work=$(mktemp -d)
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
source "$src/tools/wine-env.sh"
# A 96-DPI layout size at the test's scale, rounded as the program rounds.
S() { echo $((($1 * dpi + 48) / 96)); }

fail() { echo "app_e2e: FAIL: $*" >&2; exit 1; }
for tool in xdotool xclip zbarimg xdpyinfo /usr/bin/import /usr/bin/convert /usr/bin/identify; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

pid=
window_pid=
cleanup() {
  # The program: the process started here and the one owning its window
  # (the same one when the loader execs in place).
  for p in $window_pid $pid; do kill "$p" 2>/dev/null; done
  [[ -n $pid ]] && wait "$pid" 2>/dev/null
  # Only the copy's wineserver: the shared one serves the rest of the run.
  [[ $WINEPREFIX == "$work/prefix" ]] && wineserver -k 2>/dev/null
  display_stop
  rm -rf "$work"
}
trap cleanup EXIT
# A display of this test's own: it moves the pointer and takes the clipboard.
unset DISPLAY
display_ensure || fail "no X display"
wine_prepare || fail "the Wine prefix could not be prepared"
# A copy of the prefix, at 96 DPI too: its own wineserver, so Wine's desktop
# process, which hands the clipboard to X, runs on this test's display rather
# than on that of a wineserver the test run shares.
wine_prefix_at_dpi "$dpi" "$work/prefix" || fail "no prefix at $dpi DPI"
if [[ -n $app_test ]]; then
  VARNELO_EXPECT_DPI=$dpi wine_run "$app_test" --gtest_brief=1 --gtest_filter='AppDpi.*' ||
    fail "the layout checks at $dpi DPI failed"
fi

title="Varnelo by:Oskirra"
address_prefix="https://campaign.example.com/p/c/17yq18lq3slc?source="
item_height=$(S 22)
# The source codes in list order (item n is line n).
mapfile -t codes < <(grep -v '^#' "$src/app/source_catalogue.txt" | grep -v '^[[:space:]]*$' | cut -d, -f2)
mapfile -t names < <(grep -v '^#' "$src/app/source_catalogue.txt" | grep -v '^[[:space:]]*$' | cut -d, -f1)
((${#codes[@]} == 52)) || fail "expected 52 catalogue lines, found ${#codes[@]}"

# Not through a shell function: $! must be the program's own process.
LC_ALL=$VARNELO_WINE_LOCALE LANG=$VARNELO_WINE_LOCALE wine "$exe" >"$work/app.log" 2>&1 &
pid=$!
window=
for _ in $(seq 1 300); do
  # This program's window: another copy may be open on the same display.
  window=$(xdotool search --onlyvisible --pid "$pid" --name "^${title}\$" 2>/dev/null | head -1)
  [[ -n $window ]] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended at start-up: $(cat "$work/app.log")"
  sleep 0.1
done
[[ -n $window ]] || fail "the window did not appear"
window_pid=$(xdotool getwindowpid "$window" 2>/dev/null)
eval "$(xdotool getwindowgeometry --shell "$window")"
win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT

shot() { # file: what the window shows
  /usr/bin/import -display "$DISPLAY" -window root -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage "$1"
}
pixel() { # file x y -> "r,g,b"
  /usr/bin/convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
decode() { # image file -> the one QR code's text
  zbarimg -q --raw "$1" 2>/dev/null | head -1
}

# Find the client area's corner from the look of item 0, which starts
# selected: a red bar at the list's top-left. The frame Wine draws (caption
# and borders, as on Windows) shifts every click by as much. The first paint
# is waited for: the bar's appearance is the sign.
is_red() { [[ $1 =~ ^2[0-9][0-9],[0-4]?[0-9],[0-4]?[0-9]$ ]]; }
top= left=
for _ in $(seq 1 100); do
  shot "$work/start.png"
  # The bar's middle row, scanned with one call for all candidate rows.
  col=$(/usr/bin/convert "$work/start.png" -crop "1x$(S 61)+$(S 60)+0" +repage -depth 8 txt:- 2>/dev/null |
          awk -F'[(),]' 'NR > 1 && $3 >= 200 && $4 < 50 && $5 < 50 { sub(/:.*/, "", $2); print $2; exit }')
  [[ -n $col ]] && { top=$col; break; }
  sleep 0.1
done
[[ -n $top ]] || fail "no red bar for the selected pinned entry at the top of the list"
is_red "$(pixel "$work/start.png" $(S 60) "$top")" || fail "the bar found at row $top is not red"
for x in $(seq 0 $(S 40)); do
  if is_red "$(pixel "$work/start.png" "$x" $((top + 2)))"; then left=$x; break; fi
done
[[ -n $left ]] || fail "no left edge of the red bar"
echo "app_e2e: ${dpi} DPI, window ${win_w}x${win_h} at ${win_x},${win_y}; client area at $left,$top"
((top > 0)) || fail "no caption above the client area: the window frame is not drawn"
[[ -z $(decode "$work/start.png") ]] || fail "a code is shown before any source was picked"

click() { # x y in the client area
  xdotool windowraise "$window" 2>/dev/null
  # No --sync: a move to where the pointer already is never reports back.
  xdotool mousemove $((win_x + left + $1)) $((win_y + top + $2)) sleep 0.1 click 1
}

# Items as "item rows-scrolled": the list shows about 13 items, so item 22
# is reached by scrolling 10 rows with the scroll bar's down arrow (the
# bottom right corner of the 140 x 300 list).
scrolled=0
for case in "8 0" "3 0" "22 10"; do
  read -r item scroll <<<"$case"
  while ((scrolled < scroll)); do
    click $(S 131) $(S 291)
    sleep 0.15
    scrolled=$((scrolled + 1))
  done
  expected="$address_prefix${codes[item - 1]}"
  click $(S 60) $(((item - scrolled) * item_height + item_height / 2))
  # Until the code on the screen reads as expected, within a generous bound.
  shown=
  for _ in $(seq 1 50); do
    shot "$work/item$item.png"
    shown=$(decode "$work/item$item.png")
    [[ $shown == "$expected" ]] && break
    sleep 0.2
  done
  [[ $shown == "$expected" ]] || fail "item $item: screen shows '$shown', expected '$expected'"
  # Drawn at device pixels: nothing in the box but black and white.
  box=$(S 288)
  blurred=$(/usr/bin/convert "$work/item$item.png" -crop "${box}x${box}+$((left + $(S 144)))+$((top + $(S 8)))" +repage \
              -fx '(r>0.02 && r<0.98) || (g>0.02 && g<0.98) || (b>0.02 && b<0.98)' -format '%[fx:int(mean*w*h+0.5)]' info:)
  ((blurred == 0)) || fail "item $item: $blurred grey pixels in the code: it is stretched, not drawn at device pixels"
  echo "app_e2e: item $item on screen: $shown"

  # Click the code; the share image goes to the clipboard, which Wine offers
  # to X as image/bmp. The X clipboard is taken from Wine first, so whatever
  # it offers afterwards comes from this click.
  # (xclip stays behind as the owner until Wine takes the clipboard: its
  # output must not hold the test's pipe open.)
  printf '' | xclip -selection clipboard -i >/dev/null 2>&1
  sleep 0.3
  click $(S 288) $(S 152)
  got=
  # A generous bound: Wine hands the clipboard to X from another process,
  # which a busy machine may take seconds to schedule. xclip waits for an
  # owner's answer without end, so each read has a bound of its own.
  for _ in $(seq 1 80); do
    sleep 0.25
    timeout 3 xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx 'image/bmp' || continue
    timeout 3 xclip -selection clipboard -t image/bmp -o >"$work/clip$item.bmp" 2>/dev/null
    [[ -s $work/clip$item.bmp ]] && got=1 && break
  done
  [[ -n $got ]] || fail "item $item: no image/bmp on the clipboard"
  /usr/bin/convert "$work/clip$item.bmp" "$work/clip$item.png" || fail "item $item: the clipboard image does not read"
  size=$(/usr/bin/identify -format '%wx%h' "$work/clip$item.png")
  [[ $size == 288x312 ]] || fail "item $item: clipboard image is $size, expected 288x312"
  pasted=$(decode "$work/clip$item.png")
  [[ $pasted == "$expected" ]] || fail "item $item: clipboard code is '$pasted', expected '$expected'"
  # The caption band: white with red text.
  red=$(/usr/bin/convert "$work/clip$item.png" -crop 288x24+0+0 +repage -fx 'r>0.6 && g<0.45 && b<0.45' \
          -format '%[fx:int(mean*w*h+0.5)]' info:)
  ((red > 100)) || fail "item $item: only $red red pixels in the caption band"
  # The caption says what users should read: the fixed prefix and the
  # source's name, read by OCR (a few misread characters allowed).
  /usr/bin/convert "$work/clip$item.png" -crop 288x24+0+0 +repage -resize 400% -colorspace Gray \
    -threshold 70% "$work/caption$item.png"
  caption=$(timeout 60 tesseract "$work/caption$item.png" - -l chi_sim --psm 7 2>/dev/null)
  python3 - "$caption" "【Oskirra】扫福辅助生成：${names[item - 1]}" <<'PY' ||
import sys, unicodedata
def norm(t):
    t = unicodedata.normalize("NFKC", t).lower()
    return "".join(c for c in t if not c.isspace())
def distance(a, b):
    row = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        prev, row[0] = row[0], i
        for j, cb in enumerate(b, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (ca != cb))
    return row[-1]
read, want = norm(sys.argv[1]), norm(sys.argv[2])
d = distance(read, want)
print(f"app_e2e: caption reads '{sys.argv[1].strip()}' ({d} characters off '{sys.argv[2]}')")
sys.exit(0 if d <= 3 else 1)
PY
    fail "item $item: the caption does not read as the prefix and the source's name"
  echo "app_e2e: item $item clipboard: $size, $red red caption pixels, code $pasted"
done
# Closing the window ends the program normally: every object released in
# order, nothing crashes on the way out.
xdotool windowraise "$window" 2>/dev/null
xdotool mousemove $((win_x + 300)) $((win_y + win_h - 20)) sleep 0.1 click 1
xdotool key --clearmodifiers alt+F4
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program is still running after its window was closed"
wait "$pid"
rc=$?
pid= window_pid=
((rc == 0)) || fail "the program ended with exit code $rc: $(cat "$work/app.log")"
echo "app_e2e: closed, exit code 0"
echo "app_e2e: PASS"
