#!/usr/bin/env bash
# qrgen.exe under Wine: the raster types go through the QR object and read
# back with zbarimg; a Unicode TEXT arrives intact; the metafiles carry their
# signatures; a bad logo fails without leaving a file.
#   qrgen_windows_test.sh WINE_EXEC QRGEN_EXE WORK_DIR
set -uo pipefail
wine_exec=$1 qrgen=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
check() { # description, command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
decodes() { # file, expected text
  local got
  got=$(zbarimg --raw -q "$1" 2>/dev/null)
  [[ $got == "$2" ]] || { echo "  $1 decoded as '$got'"; return 1; }
}
run() { "$wine_exec" "$qrgen" "$@" >/dev/null 2>stderr.txt; }

address="https://campaign.example.com/p/c/17yq18lq3slc?source=CHUNCHENG_WANBAO"
# GIF is left out of the decode: Wine's GIF encoder writes no usable image.
for type in png bmp jpeg tiff; do
  check "$type is written" run "$address" -v 8 -l L -t "$type" -s 6 -o "code.$type"
  check "$type decodes" decodes "code.$type" "$address"
done
check "png is 6 pixels a module with the margin" \
  bash -c '[[ $(identify -format "%w %h" code.png 2>/dev/null) == "342 342" ]]'
check "bmp has the standard header" bash -c '[[ $(od -An -tu4 -j14 -N4 code.bmp | tr -d " ") == 40 ]]'

check "type from the extension" run "$address" -s 6 --mask auto -o typed.png
check "type from the extension decodes" decodes typed.png "$address"
check "typed.png is a PNG" bash -c '[[ $(head -c4 typed.png | od -An -c | tr -d " ") == 211PNG ]]'
check "colours" run "$address" -t PNG -s 6 --foreground 1E3A8A --background FFF8E7 -o colours.png
check "colours decode" decodes colours.png "$address"
check "colours are the ones given" bash -c '[[ $(/usr/bin/convert colours.png -format "%[pixel:p{0,0}] %[pixel:p{24,24}]" info:) == "srgb(255,248,231) srgb(30,58,138)" ]]'
check "-8 is refused for the QR object's types" bash -c "! \"$wine_exec\" \"$qrgen\" -8 HELLO -t png -o eight.png 2>/dev/null"
check "a batch" bash -c "printf 'one,ONE\ntwo,TWO\n' >batch.csv && \"$wine_exec\" \"$qrgen\" --batch batch.csv -t png -o batch 2>/dev/null"
check "the batch's codes decode" decodes batch/two.png TWO

check "Unicode text" run "扫福 campaign 福" -t png -o unicode.png
check "Unicode text decodes" decodes unicode.png "扫福 campaign 福"

printf 'FROM STDIN' >input.txt
check "standard input" bash -c "\"$wine_exec\" \"$qrgen\" -t png -o stdin.png < input.txt"
check "standard input decodes" decodes stdin.png "FROM STDIN"

/usr/bin/convert -size 40x40 xc:red logo-picture.png
check "logo" run "$address" -l H -t png -s 8 --logo logo-picture.png -o logo.png
check "logo code decodes" decodes logo.png "$address"
check "logo is in the middle" bash -c '[[ $(/usr/bin/convert logo.png -format "%[pixel:p{228,228}]" info:) == *red* || $(/usr/bin/convert logo.png -format "%[pixel:p{228,228}]" info:) == "srgb(255,0,0)" ]]'
/usr/bin/convert -size 400x400 xc:blue big-logo.png
check "a large logo is scaled into the room of the level" run "$address" -l M -t png -s 4 --logo big-logo.png -o big-logo-code.png
check "the code with the scaled logo decodes" decodes big-logo-code.png "$address"
check "no room for a logo at 1-L" bash -c "\"$wine_exec\" \"$qrgen\" x -l L -t png --logo big-logo.png -o noroom.png 2>/dev/null; [[ \$? == 1 && ! -e noroom.png ]]"
echo "not an image" >bad-logo.png
check "unreadable logo fails" bash -c "! \"$wine_exec\" \"$qrgen\" HELLO -t png --logo bad-logo.png -o nologo.png 2>/dev/null"
check "no file after the failure" test ! -e nologo.png

check "emf" run HELLO -t emf -o code.emf
check "emf signature" bash -c '[[ $(od -An -c -j40 -N4 code.emf | tr -d " ") == " EMF" || $(od -An -tx1 -j40 -N4 code.emf | tr -d " ") == 20454d46 ]]'
check "wmf" run HELLO -t wmf -o code.wmf
check "wmf header" bash -c '[[ $(od -An -tx1 -N2 code.wmf | tr -d " ") == 0100 ]]'

# Reserved device names are written to, never replaced by a file; a
# read-only file is left alone.
check "-o NUL" run HELLO -t png -o NUL
check "-o nul in a folder" run HELLO -t png -o "Z:${work//\//\\}\\nul"
check "no file for the device" bash -c '! ls -a | grep -qix "nul"'
printf 'keep' >kept.png && chmod 444 kept.png
check "a read-only file fails with 3" bash -c "\"$wine_exec\" \"$qrgen\" HELLO -t png -o kept.png 2>/dev/null; [[ \$? == 3 ]]"
check "the read-only file is as it was" bash -c '[[ $(cat kept.png) == keep ]]'

echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
exit $((failures > 0))
