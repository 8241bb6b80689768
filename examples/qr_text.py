#!/usr/bin/env python3
"""qr_text.py TEXT [L|M|Q|H]: encodes TEXT through the C interface of the QR
library (ctypes, no build step) and prints the symbol with half blocks, two
module rows a line, in a light border of four modules.

The library is found in VARNELO_QR_LIBRARY (a path), else by the system's
search (libvarnelo_qr.so / varnelo_qr.dll). Exit status: 0 printed; 1 the text
does not fit; 2 usage or no library.
"""
import ctypes
import ctypes.util
import os
import sys

MARGIN = 4
LEVELS = "LMQH"
DATA_TOO_LONG = 2


class Options(ctypes.Structure):
    _fields_ = [("struct_size", ctypes.c_size_t), ("level", ctypes.c_int), ("mask", ctypes.c_int),
                ("min_version", ctypes.c_int), ("max_version", ctypes.c_int),
                ("boost_level", ctypes.c_int), ("allow_kanji", ctypes.c_int)]


def load():
    path = os.environ.get("VARNELO_QR_LIBRARY") or ctypes.util.find_library("varnelo_qr")
    if not path:
        path = "varnelo_qr.dll" if os.name == "nt" else "libvarnelo_qr.so"
    lib = ctypes.CDLL(path)
    symbol_p = ctypes.c_void_p
    lib.varnelo_qr_options_init.argtypes = [ctypes.POINTER(Options)]
    lib.varnelo_qr_options_init.restype = None
    lib.varnelo_qr_encode_text.argtypes = [ctypes.c_char_p, ctypes.POINTER(Options),
                                           ctypes.POINTER(symbol_p)]
    lib.varnelo_qr_encode_text.restype = ctypes.c_int
    lib.varnelo_qr_symbol_size.argtypes = [symbol_p]
    lib.varnelo_qr_symbol_size.restype = ctypes.c_int
    lib.varnelo_qr_symbol_module.argtypes = [symbol_p, ctypes.c_int, ctypes.c_int]
    lib.varnelo_qr_symbol_module.restype = ctypes.c_int
    lib.varnelo_qr_symbol_free.argtypes = [symbol_p]
    lib.varnelo_qr_symbol_free.restype = None
    lib.varnelo_qr_error_message.argtypes = [ctypes.c_int]
    lib.varnelo_qr_error_message.restype = ctypes.c_char_p
    return lib


def main(argv):
    if len(argv) not in (2, 3) or (len(argv) == 3 and (len(argv[2]) != 1 or argv[2] not in LEVELS)):
        print("usage: qr_text.py TEXT [L|M|Q|H]", file=sys.stderr)
        return 2
    try:
        lib = load()
    except OSError as error:
        print(f"qr_text.py: cannot load the QR library: {error}", file=sys.stderr)
        return 2
    options = Options()
    lib.varnelo_qr_options_init(ctypes.byref(options))
    if len(argv) == 3:
        options.level = LEVELS.index(argv[2]) + 1
    symbol = ctypes.c_void_p()
    text = os.fsencode(argv[1])  # the argument's bytes, UTF-8 on a UTF-8 system
    rc = lib.varnelo_qr_encode_text(text, ctypes.byref(options), ctypes.byref(symbol))
    if rc != 0:
        print("qr_text.py: " + lib.varnelo_qr_error_message(rc).decode(), file=sys.stderr)
        return 1 if rc == DATA_TOO_LONG else 2
    try:
        side = lib.varnelo_qr_symbol_size(symbol) + 2 * MARGIN

        def dark(x, y):
            return lib.varnelo_qr_symbol_module(symbol, x - MARGIN, y - MARGIN) == 1

        cells = " \u2580\u2584\u2588"
        lines = []
        for y in range(0, side, 2):
            lines.append("".join(cells[dark(x, y) + 2 * (y + 1 < side and dark(x, y + 1))]
                                 for x in range(side)))
        sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))
    finally:
        lib.varnelo_qr_symbol_free(symbol)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
