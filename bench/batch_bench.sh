#!/usr/bin/env bash
# qrgen --batch against one qrencode process a code: the campaign sources'
# addresses as PNG, about 500 pixels a side (12 pixels a module, margin 4),
# each tool writing new files into an empty folder. Prints the median of
# several runs of each and their ratio.
#
#   bench/batch_bench.sh QRGEN [COUNT] [RUNS]
#     QRGEN  the qrgen to time (a Release build: build/release/bin/qrgen)
#     COUNT  codes a run: 52 (default) is every source once; more repeats
#            the sources under numbered names (1000 for the design target)
#     RUNS   runs of each tool (default 5)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
qrgen=${1:?usage: bench/batch_bench.sh QRGEN [COUNT] [RUNS]}
count=${2:-52}
runs=${3:-5}
command -v qrencode >/dev/null || { echo "batch_bench: qrencode is not installed (tools/deps)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# NAME,ADDRESS lines from the catalogue: the source code names the file.
mapfile -t codes < <(grep -v '^#' "$root/app/source_catalogue.txt" | grep , | cut -d, -f2)
: >"$work/sources.csv"
for ((i = 0; i < count; i++)); do
  code=${codes[i % ${#codes[@]}]}
  name=$code
  ((count > ${#codes[@]})) && name=$(printf '%s-%04d' "$code" "$i")
  printf '%s,https://campaign.example.com/p/c/17yq18lq3slc?source=%s\n' "$name" "$code" >>"$work/sources.csv"
done
cut -d, -f1 "$work/sources.csv" >"$work/names"
cut -d, -f2 "$work/sources.csv" >"$work/texts"

now() { echo "${EPOCHREALTIME/./}"; }  # microseconds
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

batch_run() {
  rm -rf "$work/out" && mkdir "$work/out"
  local t0; t0=$(now)
  "$qrgen" --batch "$work/sources.csv" -t png -s 12 -m 4 -o "$work/out"
  echo $(($(now) - t0))
}
qrencode_run() {
  rm -rf "$work/out" && mkdir "$work/out"
  local t0; t0=$(now)
  while IFS=, read -r name text; do
    qrencode -t PNG -s 12 -m 4 -o "$work/out/$name.png" "$text"
  done <"$work/sources.csv"
  echo $(($(now) - t0))
}

batch_run >/dev/null && qrencode_run >/dev/null  # warm-up
ours=() peer=()
for ((r = 0; r < runs; r++)); do
  ours+=("$(batch_run)")
  peer+=("$(qrencode_run)")
done
ours_median=$(printf '%s\n' "${ours[@]}" | median)
peer_median=$(printf '%s\n' "${peer[@]}" | median)
awk -v n="$count" -v r="$runs" -v ours="$ours_median" -v peer="$peer_median" 'BEGIN {
  printf "codes: %d, runs: %d (median wall time)\n", n, r
  printf "qrgen --batch:        %10.1f ms\n", ours / 1000
  printf "qrencode, one a code: %10.1f ms\n", peer / 1000
  printf "ratio qrencode / qrgen: %.1fx\n", peer / ours
}'
