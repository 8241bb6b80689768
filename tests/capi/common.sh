# Sourced by the shell tests of tests/capi: what they share. The sourcing
# script sets test_name (the prefix of its messages) first.

fail() { echo "${test_name:-capi_test}: $*" >&2; exit 1; }

# Prints a binary PBM picture (qrgen -t pbm -s 1) as half blocks, two pixel
# rows a line, as the examples print a symbol.
pbm_half_blocks() { # file.pbm
  python3 - "$1" <<'PY'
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
}

# Fails unless two printed symbols are the same, showing the difference.
same_print() { # expected, printed, what printed it, text, level
  if ! cmp -s "$1" "$2"; then
    diff "$1" "$2" >&2 || true
    fail "$3 prints another symbol than qrgen for '$4' at $5"
  fi
}
