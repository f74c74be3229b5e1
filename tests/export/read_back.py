#!/usr/bin/env python3
"""Reads the exports of the hostile catalogue back with Python's own csv and
json modules and checks every field against the bytes the catalogue holds.

Usage: read_back.py FOLDER   (holding files.csv, files.json, dups.csv, dups.json)

The expected texts are made here from the bytes, independently of the
export: JSON gives the code page 437 characters with the control bytes as
themselves; CSV gives control bytes as the glyphs the PC's screen showed.
"""
import csv
import json
import pathlib
import sys

GLYPHS = {0x00: " ", 0x01: "\u263a", 0x02: "\u263b", 0x07: "\u2022", 0x09: "\u25cb",
          0x0A: "\u25d9", 0x0D: "\u266a", 0x1B: "\u2190", 0x7F: "\u2302"}


def as_json(b):
    return b.decode("cp437")


def as_csv(b):
    return "".join(GLYPHS[c] if c < 0x20 or c == 0x7F else bytes([c]).decode("cp437") for c in b)


# The catalogue as the loader gives it: texts keep every byte, and a text
# ends at a NUL, as it did on the PC.
DISK0 = b'A,"B\x1b[2J\xe9 \n'
DISK1 = b"PLAIN"
PATH = b'\\A,B"C'
NAME = b'N,"\r\n\x07\x82\x7f'
EXT = b"\t,\xe1"
COMMENT0 = b'say "hi", then\r\x1b[31mred\x01'
CATEGORY0 = b"caf\x82"
COMMENT1 = b"a\x00b".split(b"\x00")[0]
FILES = [
    (DISK0, PATH, NAME, EXT, 5, "1991-03-15", "10:20:30", CATEGORY0, COMMENT0),
    (DISK1, b"\\", NAME, EXT, 5, "1991-03-15", "10:20:30", None, COMMENT1),
]
HEADER = ["disk", "path", "name", "ext", "size", "date", "time", "category", "comment",
          "crc32", "md5", "sha1"]

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}:\n  got      {got!r}\n  expected {expected!r}")


def csv_rows(path):
    text = path.read_bytes().decode("utf-8")
    # One line per record: no field breaks a line, whatever it holds.
    lines = text.split("\r\n")
    rows = list(csv.reader(text.splitlines(keepends=True), strict=True))
    check(f"{path.name} lines", len(lines) - 1, len(rows))
    return rows


def json_lines(path):
    lines = path.read_bytes().decode("utf-8").split("\n")
    check(f"{path.name} ends with a line end", lines[-1], "")
    return [json.loads(line) for line in lines[:-1]]


def main():
    folder = pathlib.Path(sys.argv[1])
    rows = csv_rows(folder / "files.csv")
    check("files.csv header", rows[0], HEADER)
    check("files.csv rows", rows[1:], [
        [as_csv(d), as_csv(p), as_csv(n), as_csv(e), str(s), dt, tm,
         as_csv(c) if c is not None else "", as_csv(m), "", "", ""]
        for d, p, n, e, s, dt, tm, c, m in FILES])
    objects = json_lines(folder / "files.json")
    check("files.json", objects, [
        dict(zip(HEADER, [as_json(d), as_json(p), as_json(n), as_json(e), s, dt, tm,
                          as_json(c) if c is not None else None, as_json(m),
                          None, None, None]))
        for d, p, n, e, s, dt, tm, c, m in FILES])

    rows = csv_rows(folder / "dups.csv")
    key = [as_csv(NAME), as_csv(EXT), "5", "1991-03-15", "10:20:30", "2", "5"]
    check("dups.csv", rows, [
        ["group", "name", "ext", "size", "date", "time", "copies", "wasted", "disk", "path"],
        ["1"] + key + [as_csv(DISK0), as_csv(PATH)],
        ["1"] + key + [as_csv(DISK1), "\\"],
    ])
    check("dups.json", json_lines(folder / "dups.json"), [{
        "name": as_json(NAME), "ext": as_json(EXT), "size": 5, "date": "1991-03-15",
        "time": "10:20:30", "copies": 2, "wasted": 5, "same_bytes": False,
        "places": [{"disk": as_json(DISK0), "path": as_json(PATH)},
                   {"disk": as_json(DISK1), "path": "\\"}]}])
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
