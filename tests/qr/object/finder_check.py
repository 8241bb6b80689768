#!/usr/bin/env python3
"""Checks that a rendered code stands the right way up: finder patterns at the
top-left, top-right and bottom-left corners of the symbol and none at the
bottom-right (a decoder alone cannot tell, since readers accept mirrored
symbols). Usage: finder_check.py IMAGE.pgm MODULES_ACROSS MARGIN
The image is the whole drawing, margins included, MODULES_ACROSS modules wide.
"""
import sys


def read_pgm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:  # magic, width, height, maximum
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b'P5' and int(fields[3]) < 256, fields
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height]


def main():
    width, _, pixels = read_pgm(sys.argv[1])
    across, margin = int(sys.argv[2]), int(sys.argv[3])
    pitch = width / across
    size = across - 2 * margin  # modules of the symbol

    def dark(row, column):
        x = int((column + 0.5) * pitch)
        y = int((row + 0.5) * pitch)
        return pixels[y * width + x] < 128

    def finder_at(row, column):
        for i in range(7):
            for j in range(7):
                ring = i in (0, 6) or j in (0, 6)
                centre = 2 <= i <= 4 and 2 <= j <= 4
                if dark(row + i, column + j) != (ring or centre):
                    return False
        return True

    near, far = margin, margin + size - 7
    found = {name: finder_at(r, c) for name, (r, c) in {
        'top-left': (near, near), 'top-right': (near, far),
        'bottom-left': (far, near), 'bottom-right': (far, far)}.items()}
    want = {'top-left': True, 'top-right': True, 'bottom-left': True, 'bottom-right': False}
    if found != want:
        print('finder patterns %s' % found)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
