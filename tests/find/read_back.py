#!/usr/bin/env python3
"""Reads the find's CSV or JSON Lines back with Python's csv and json
modules and prints one line per record: its fields joined by "|", the
absent ones as "-".

Usage: read_back.py csv|json FILE
"""
import csv
import json
import sys


def main():
    kind, path = sys.argv[1], sys.argv[2]
    text = open(path, "rb").read().decode("utf-8")
    if kind == "csv":
        rows = list(csv.reader(text.splitlines(keepends=True), strict=True))
        print("|".join(rows[0]))
        for row in rows[1:]:
            print("|".join(row))
    else:
        for line in text.split("\n")[:-1]:
            obj = json.loads(line)
            print("|".join("-" if v is None else str(v) if not isinstance(v, list)
                           else ";".join(",".join(str(x) for x in p.values()) for p in v)
                           for v in obj.values()))


main()
