#!/usr/bin/env python3
"""Runs the qrgen examples of the README and decodes every code they write.

    readme_examples.py README QRGEN SOURCE_ROOT

The examples are the README's fenced blocks whose info string is
"sh qrgen-example". Each block runs with bash in an empty folder of its own,
where build/native/bin/qrgen is this script acting as qrgen: it runs the real
program, then runs it again with "-t text" to learn the bytes that were
encoded, and decodes what the first run wrote (a file, a folder of --batch
files or standard output) with zbarimg, after rendering vector documents
(rsvg-convert, Ghostscript) and turning HTML and terminal output back into
modules. A block that fails, an image that does not decode to its text, or a
block that writes no code fails the run.
"""
import html.parser
import os
import re
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile

MARK = "sh qrgen-example"

# Options of qrgen that only concern how the code is drawn; the "-t text" run
# leaves them out (text takes none of them).
DRAWING_OPTIONS_WITH_VALUE = {"--foreground", "--background", "-d", "--dpi", "--width", "--height", "--logo",
                              "-t", "--type", "-o", "--output", "-s", "--size", "--scale"}
DRAWING_FLAGS = {"--circles"}


def examples(readme):
    """The marked blocks of the README: (first line number, text)."""
    blocks, current, start = [], None, 0
    with open(readme, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            stripped = line.strip()
            if current is None and stripped.startswith("```") and stripped[3:].strip() == MARK:
                current, start = [], number
            elif current is not None and stripped == "```":
                blocks.append((start, "".join(current)))
                current = None
            elif current is not None:
                current.append(line)
    return blocks


def option_value(args, names):
    """The last value given to one of the option names (long or short form)."""
    value = None
    i = 0
    while i < len(args):
        a = args[i]
        if a == "--":
            break
        for name in names:
            if a == name and i + 1 < len(args):
                value = args[i + 1]
                i += 1
                break
            if name.startswith("--") and a.startswith(name + "="):
                value = a[len(name) + 1:]
                break
            if not name.startswith("--") and a.startswith(name) and len(a) > len(name) and not a.startswith("--"):
                value = a[len(name):]
                break
        i += 1
    return value


def without_drawing_options(args):
    out, i = [], 0
    while i < len(args):
        a = args[i]
        if a == "--":
            out += args[i:]
            break
        name = a.split("=", 1)[0]
        if a in DRAWING_FLAGS:
            pass
        elif name in DRAWING_OPTIONS_WITH_VALUE and name.startswith("--") and "=" in a:
            pass
        elif a in DRAWING_OPTIONS_WITH_VALUE:
            i += 1
        elif len(a) > 2 and a[:2] in DRAWING_OPTIONS_WITH_VALUE and not a.startswith("--"):
            pass
        else:
            out.append(a)
        i += 1
    return out


class DivGrid(html.parser.HTMLParser):
    """The positioned divs of an HTML fragment, as (left, top, width, height, colour)."""

    def __init__(self):
        super().__init__()
        self.cells = []

    def handle_starttag(self, tag, attrs):
        style = dict(attrs).get("style", "")
        values = dict(re.findall(r"([a-z-]+):([^;]+)", style))
        if tag == "div" and values.get("position") == "absolute":
            self.cells.append(tuple(float(values[k].rstrip("px")) for k in ("left", "top", "width", "height")) +
                              (values.get("background-color", "#FFFFFF"),))


def write_pgm(path, rows, scale=8):
    """rows: lists of booleans (True dark), drawn at `scale` pixels a module."""
    height, width = len(rows) * scale, max(len(r) for r in rows) * scale
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (width, height))
        for row in rows:
            line = b"".join((b"\x00" if dark else b"\xff") * scale for dark in row)
            line += b"\xff" * (width - len(line))
            f.write(line * scale)


def html_modules(document):
    parser = DivGrid()
    parser.feed(document.decode("utf-8"))
    if not parser.cells:
        raise ValueError("no modules in the HTML fragment")
    size = min(c[2] for c in parser.cells)
    columns = round(max(c[0] + c[2] for c in parser.cells) / size)
    lines = round(max(c[1] + c[3] for c in parser.cells) / size)
    rows = [[False] * columns for _ in range(lines)]
    light = parser.cells[0][4]  # the quiet zone's corner
    for left, top, _, _, colour in parser.cells:
        rows[round(top / size)][round(left / size)] = colour != light
    return rows


def terminal_modules(document):
    text = document.decode("utf-8")
    if "\x1b" in text:
        raise ValueError("ansi output is not decoded here")
    lines = text.rstrip("\n").split("\n")
    if "\r" in text:  # txt: one character a module, ideographic space for light
        return [[c != "\u3000" for c in line.rstrip("\r")] for line in lines]
    inverted = lines[0][:1] == "\u2588"  # the quiet zone drawn as full blocks
    rows = []
    for line in lines:
        top = [c in "\u2580\u2588" for c in line]
        bottom = [c in "\u2584\u2588" for c in line]
        if inverted:
            top, bottom = [not v for v in top], [not v for v in bottom]
        rows += [top, bottom]
    return rows


def decode(path, work):
    """The bytes zbarimg reads from the code in `path`, or raises."""
    with open(path, "rb") as f:
        head = f.read()
    image = path
    if head.startswith(b"<?xml"):
        image = os.path.join(work, "render.png")
        subprocess.run(["rsvg-convert", "-w", "800", "-b", "white", "-o", image, path], check=True)
    elif head.startswith(b"%!PS"):
        image = os.path.join(work, "render.png")
        crop = ["-dEPSCrop"] if head.startswith(b"%!PS-Adobe-2.0 EPSF") else []
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"] + crop +
                       ["-sDEVICE=pnggray", "-r300", "-sOutputFile=" + image, path], check=True)
    elif head.startswith(b"<div"):
        image = os.path.join(work, "render.pgm")
        write_pgm(image, html_modules(head))
    elif not head.startswith(b"\x89PNG") and not head.startswith(b"P4"):
        image = os.path.join(work, "render.pgm")
        write_pgm(image, terminal_modules(head))
    result = subprocess.run(["zbarimg", "--raw", "-q", "-Sbinary", image], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    if result.returncode != 0:
        raise ValueError("zbarimg found no code")
    return result.stdout


def act_as_qrgen(real, log):
    """One qrgen call of an example: the real run, then its check."""
    args = sys.argv[1:]
    stdin = b"" if sys.stdin is None or sys.stdin.isatty() else sys.stdin.buffer.read()
    run = subprocess.run([real] + args, input=stdin, stdout=subprocess.PIPE)
    sys.stdout.buffer.write(run.stdout)
    sys.stdout.flush()
    if run.returncode != 0:
        return run.returncode
    query = [a for a in args if a in ("-h", "--help", "-V", "--version")]
    if query or option_value(args, ["--payload"]) == "help":
        return 0
    work = tempfile.mkdtemp(prefix="qrgen-check-")
    report = []
    try:
        batch = option_value(args, ["--batch"]) is not None
        output = option_value(args, ["-o", "--output"])
        text_target = os.path.join(work, "text")
        text_run = subprocess.run([real] + without_drawing_options(args) + ["-t", "text", "-o", text_target],
                                  input=stdin, stdout=subprocess.DEVNULL)
        if text_run.returncode != 0:
            report.append("FAIL %s: the -t text run failed" % shlex.join(args))
        elif batch:
            # Both runs add their type's extension to each line's name.
            images = {os.path.splitext(name)[0]: os.path.join(output, name) for name in os.listdir(output)}
            for name in sorted(os.listdir(text_target)):
                with open(os.path.join(text_target, name), "rb") as f:
                    report.append(check(args, images.get(os.path.splitext(name)[0]), f.read(), work))
        else:
            image = output
            if output is None or output == "-":
                image = os.path.join(work, "stdout")
                with open(image, "wb") as f:
                    f.write(run.stdout)
            with open(text_target, "rb") as f:
                report.append(check(args, image, f.read(), work))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    with open(log, "a", encoding="utf-8") as f:
        for line in report:
            f.write(line + "\n")
    return 0


def check(args, image, expected, work):
    what = "%s -> %s" % (shlex.join(args), image)
    if image is None or not os.path.exists(image):
        return "FAIL %s: no image written" % what
    try:
        decoded = decode(image, work)
    except (ValueError, subprocess.CalledProcessError, UnicodeDecodeError) as error:
        return "FAIL %s: %s" % (what, error)
    if decoded != expected:
        return "FAIL %s: decodes to %r, encoded %r" % (what, decoded[:80], expected[:80])
    return "ok %s" % what


def main():
    if os.environ.get("QRGEN_EXAMPLE_REAL"):
        return act_as_qrgen(os.environ["QRGEN_EXAMPLE_REAL"], os.environ["QRGEN_EXAMPLE_LOG"])
    readme, real, root = sys.argv[1:4]
    blocks = examples(readme)
    if not blocks:
        print("no '%s' blocks in %s" % (MARK, readme))
        return 1
    failed = 0
    for line, block in blocks:
        folder = tempfile.mkdtemp(prefix="qrgen-example-")
        try:
            fake = os.path.join(folder, "build", "native", "bin", "qrgen")
            os.makedirs(os.path.dirname(fake))
            with open(fake, "w", encoding="utf-8") as f:
                f.write("#!/bin/sh\nexec %s %s \"$@\"\n" % (shlex.quote(sys.executable),
                                                          shlex.quote(os.path.abspath(__file__))))
            os.chmod(fake, stat.S_IRWXU)
            os.makedirs(os.path.join(folder, "app"))
            shutil.copy(os.path.join(root, "app", "source_catalogue.txt"), os.path.join(folder, "app"))
            log = os.path.join(folder, "checks.log")
            env = dict(os.environ, QRGEN_EXAMPLE_REAL=os.path.abspath(real), QRGEN_EXAMPLE_LOG=log)
            run = subprocess.run(["bash", "-euo", "pipefail", "-c", block], cwd=folder, env=env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            results = open(log, encoding="utf-8").read().splitlines() if os.path.exists(log) else []
            print("README line %d:" % line)
            for result in results:
                print("  " + result)
            if run.returncode != 0:
                print("  FAIL: the block exited with %d: %s" % (run.returncode, run.stderr.decode(errors="replace")))
                failed += 1
            elif not results or any(r.startswith("FAIL") for r in results):
                if not results:
                    print("  FAIL: the block wrote no code")
                failed += 1
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    print("%d of %d README examples failed" % (failed, len(blocks)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
