#!/usr/bin/env python3
"""Reads the export (or the find's output) of a catalogue whose texts hold
every byte back with Python's own csv and json modules and checks the path,
the category and the comment of its one file against those bytes.

Usage: every_byte.py FOLDER   (holding files.csv and files.json)

The catalogue: one disk BYTES, one file ALL in a subdirectory whose name is
every byte from 01h to FFh but 0Ah and 5Ch, with a comment and a category of
every byte from 01h to FFh but 0Ah. JSON gives the code page 437 characters
with the control bytes as themselves; CSV gives control bytes as the glyphs
the PC's screen showed.
"""
import csv
import json
import pathlib
import sys

# The glyphs of 00h-1Fh and 7Fh on the PC's screen.
GLYPHS = (" \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a"
          "\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192"
          "\u2190\u221f\u2194\u25b2\u25bc")
HOUSE = "\u2302"

TEXT = bytes(b for b in range(1, 256) if b != 0x0A)
PATH = b"\\" + bytes(b for b in TEXT if b != 0x5C)


def as_json(b):
    return b.decode("cp437")


def as_csv(b):
    return "".join(GLYPHS[c] if c < 0x20 else HOUSE if c == 0x7F else bytes([c]).decode("cp437")
                   for c in b)


def main():
    folder = pathlib.Path(sys.argv[1])
    failures = []

    def check(what, got, expected):
        if got != expected:
            failures.append(f"{what}:\n  got      {got!r}\n  expected {expected!r}")

    text = (folder / "files.csv").read_bytes().decode("utf-8")
    rows = list(csv.reader(text.splitlines(keepends=True), strict=True))
    check("files.csv rows", len(rows), 2)
    if len(rows) == 2:
        row = dict(zip(rows[0], rows[1]))
        check("files.csv path", row.get("path"), as_csv(PATH))
        check("files.csv category", row.get("category"), as_csv(TEXT))
        check("files.csv comment", row.get("comment"), as_csv(TEXT))
        check("files.csv name", row.get("name"), "ALL")
    lines = (folder / "files.json").read_bytes().decode("utf-8").split("\n")
    check("files.json lines", len(lines), 2)
    obj = json.loads(lines[0])
    check("files.json path", obj.get("path"), as_json(PATH))
    check("files.json category", obj.get("category"), as_json(TEXT))
    check("files.json comment", obj.get("comment"), as_json(TEXT))
    check("files.json name", obj.get("name"), "ALL")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
