#!/usr/bin/env bash
# Decodes every shown-N.bmp that app_test saved and compares it with
# shown-N.txt, the address item N stands for.
#   decode_shown_codes.sh DIR
set -uo pipefail
dir=${1:?dir}
rm_stale=$(find "$dir" -name 'shown-*.bmp' -mmin +60 | head -1)
[[ -z $rm_stale ]] || { echo "FAIL: stale pictures in $dir (app_test did not run just now)"; exit 1; }
count=0
for bmp in "$dir"/shown-*.bmp; do
  [[ -e $bmp ]] || break
  want=$(cat "${bmp%.bmp}.txt")
  got=$(zbarimg -q --raw "$bmp" 2>/dev/null | head -1)
  if [[ $got != "$want" ]]; then
    echo "FAIL: ${bmp##*/} reads '$got', expected '$want'"
    exit 1
  fi
  count=$((count + 1))
done
((count >= 5)) || { echo "FAIL: only $count pictures to decode"; exit 1; }
echo "decode_shown_codes: $count codes read as their items' addresses"
