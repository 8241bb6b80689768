#!/usr/bin/env python3
"""Checks the installed headers of the QR library.

  check_headers.py INCLUDE_DIR --portable H... [--windows H...] [--c H...] [--forbid PATH...]

INCLUDE_DIR is the installed include/varnelo. The headers named after
--portable and --windows are the public entry points; the check fails when
- an installed header is not reached from an entry point (only the public
  headers and what they include belong in the installed tree);
- a quoted include does not name an installed header (a path into the source
  or build tree, or a header that was not installed);
- a header reached from a portable entry point includes anything but another
  installed portable header or a C++ standard library header (no platform
  header: <windows.h>, <unistd.h>, ...);
- a C header (--c, the C interface) includes anything but a C89 standard
  header;
- a portable header does not put its declarations between
  VARNELO_QR_API_BEGIN and VARNELO_QR_API_END (a shared build would hide them);
- any installed file names one of the --forbid paths (the source or build tree).
"""
import argparse
import pathlib
import re
import sys

# The headers of the C++20 standard library, C compatibility headers included.
STANDARD_HEADERS = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
cwctype deque exception execution filesystem format forward_list fstream functional future
initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
version
""".split())

# What a C89 caller's compiler has.
C89_HEADERS = set("""
assert.h ctype.h errno.h float.h limits.h locale.h math.h setjmp.h signal.h stdarg.h stddef.h
stdio.h stdlib.h string.h time.h
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def includes(path):
    return INCLUDE.findall(path.read_text(encoding="utf-8"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("include_dir", type=pathlib.Path)
    parser.add_argument("--portable", nargs="+", required=True)
    parser.add_argument("--windows", nargs="*", default=[])
    parser.add_argument("--c", nargs="*", default=[])
    parser.add_argument("--forbid", nargs="*", default=[])
    args = parser.parse_args()
    root = args.include_dir
    errors = []

    installed = {p.relative_to(root).as_posix() for p in root.rglob("*") if p.is_file()}

    def closure(entries, portable):
        reached, todo = set(), list(entries)
        while todo:
            header = todo.pop()
            if header in reached:
                continue
            if header not in installed:
                errors.append(f"{header}: not installed")
                continue
            reached.add(header)
            for kind, name in includes(root / header):
                if kind == '"':
                    todo.append(name)
                elif portable and name not in STANDARD_HEADERS:
                    errors.append(f"{header}: includes <{name}>, not a C++ standard header")
        return reached

    portable = closure(args.portable, portable=True)
    windows = closure(args.windows, portable=False)

    c_headers = set()
    for header in args.c:
        if header not in installed:
            errors.append(f"{header}: not installed")
            continue
        c_headers.add(header)
        for kind, name in includes(root / header):
            if kind == '"' or name not in C89_HEADERS:
                errors.append(f"{header}: includes {name}, not a C89 standard header")

    for header in sorted(installed - portable - windows - c_headers):
        errors.append(f"{header}: installed but not reached from a public header")
    for header in sorted(portable - {"qr/api.h"}):
        text = (root / header).read_text(encoding="utf-8")
        if "VARNELO_QR_API_BEGIN" not in text or "VARNELO_QR_API_END" not in text:
            errors.append(f"{header}: declarations not between VARNELO_QR_API_BEGIN and _END")
    for header in sorted(installed):
        text = (root / header).read_text(encoding="utf-8", errors="replace")
        for path in args.forbid:
            if path in text:
                errors.append(f"{header}: names {path}")

    for error in errors:
        print(f"check_headers: {error}", file=sys.stderr)
    print(f"check_headers: {len(portable)} portable, {len(windows - portable)} Windows "
          f"and {len(c_headers)} C headers, {len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
