#!/usr/bin/env python3
"""Holds every #include of src/ to the link graph that CMake wrote.

Usage: check-layers.py SOURCE_DIR LAYERS_FILE

Each line of LAYERS_FILE is "library owned deps": the folders and files the
library is built from (comma-separated, relative to src/) and the libraries
it links. A file belongs to the library of the deepest folder or file that
names it (platform/host/fat/volume.cpp to the FAT reader's, not to the host
side's platform/host nor to the interfaces' platform). A file may include
headers of its own library and of the libraries it links directly, nothing
else.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def owns(owned, path):
    return path == owned or path.startswith(owned + "/")


def owner(layers, path):
    best, best_len = None, -1
    for name, (owned, _) in layers.items():
        for o in owned:
            if owns(o, path) and len(o) > best_len:
                best, best_len = name, len(o)
    return best


def main():
    src = pathlib.Path(sys.argv[1]) / "src"
    layers = {}
    for line in pathlib.Path(sys.argv[2]).read_text().splitlines():
        if not line.strip():
            continue
        name, owned, deps = (line.split(" ") + ["", ""])[:3]
        layers[name] = ([o for o in owned.split(",") if o], [d for d in deps.split(",") if d])
        # A source file and its header travel together.
        layers[name][0].extend(o[:-4] + ".h" for o in list(layers[name][0]) if o.endswith(".cpp"))
    errors = []
    for f in sorted(src.rglob("*")):
        if f.suffix not in (".h", ".cpp"):
            continue
        rel = f.relative_to(src).as_posix()
        lib = owner(layers, rel)
        if lib is None:
            errors.append(f"src/{rel}: belongs to no library")
            continue
        for inc in INCLUDE.findall(f.read_text(errors="replace")):
            target = owner(layers, inc)
            if target is None or target == lib:
                continue
            if target not in layers[lib][1]:
                errors.append(f"src/{rel}: includes {inc} of {target}, which {lib} does not link")
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} include(s) cross a layer the link graph does not allow")
        return 1
    print("every include follows the link graph")
    return 0


if __name__ == "__main__":
    sys.exit(main())
