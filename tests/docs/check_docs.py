#!/usr/bin/env python3
"""The documents installed with the programs, checked against the programs.

  check_docs.py help SOURCE PROGRAM     disklore --help names every companion
  check_docs.py man SOURCE              the man pages render without a warning,
                                        name one another and the README, and
                                        disklore.1 has an entry for every word
                                        the drive map takes, every menu command
                                        and every key of the comment screen
  check_docs.py install SOURCE BINDIR   make install puts the README, the man
                                        pages and the programs under DESTDIR
                                        and PREFIX; make uninstall takes them
                                        all away

The words, commands and keys are read from the sources (the drive map's
parser, the menu's table, the comment screen's keys), so a new one without
its entry in the man page fails here.
"""

import os
import re
import subprocess
import sys
import tempfile

README_PLACE = "share/doc/disklore/README.md"

failures = []


def fail(text):
    failures.append(text)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def man_pages(source):
    folder = os.path.join(source, "man")
    return sorted(n for n in os.listdir(folder) if n.endswith(".1"))


def companions(source):
    """The programs beside disklore that have a man page of their own."""
    return [n[:-2] for n in man_pages(source) if n != "disklore.1"]


# --- disklore --help ---------------------------------------------------------

def check_help(source, program):
    run = subprocess.run([program, "--help"], capture_output=True, text=True,
                         stdin=subprocess.DEVNULL, check=False)
    if run.returncode != 0:
        fail(f"disklore --help exited with {run.returncode}: {run.stderr}")
    names = companions(source)
    if not names:
        fail("no companion man pages found in man/")
    for name in names:
        if not re.search(rf"(?<![\w-]){re.escape(name)}(?![\w-])", run.stdout):
            fail(f"disklore --help does not name the companion {name}")


# --- the man pages -------------------------------------------------------------

def render(page):
    """The page as plain text, and the warnings groff and man gave it on a
    UTF-8 terminal."""
    groff = subprocess.run(["groff", "-man", "-ww", "-z", "-Tutf8", page],
                           capture_output=True, text=True, check=False)
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    man = subprocess.run(["man", "--warnings", "-l", page], capture_output=True,
                         text=True, env=env, stdin=subprocess.DEVNULL, check=False)
    warnings = (groff.stderr + man.stderr).strip()
    if groff.returncode != 0 or man.returncode != 0:
        warnings += f"\n(groff exited with {groff.returncode}, man with {man.returncode})"
    return render_fragment(read(page)), warnings


def sections(text):
    """The source's sections by their .SH names."""
    parts = re.split(r"^\.SH +(.*)$", text, flags=re.M)
    return {parts[i].strip().strip('"'): parts[i + 1] for i in range(1, len(parts), 2)}


def plain(roff):
    """A line of roff source as it reads: the macro name gone, the
    arguments joined as .B, .BI and .BR join them, the escapes resolved."""
    roff = re.sub(r"^\.[A-Z]+ ?", "", roff)
    args = re.findall(r'"[^"]*"|\S+', roff)
    text = "".join(a.strip('"') for a in args)
    for escape, char in (("\\%", ""), ("\\-", "-"), ("\\(dq", '"'), ("\\e", "\\"),
                         ("\\&", "")):
        text = text.replace(escape, char)
    return text


def tags(section):
    """The tags of a section's .TP entries, a tag naming several things
    ("F6, F7") split into each."""
    found = set()
    for m in re.finditer(r"^\.TP\n(.*)$", section, flags=re.M):
        for piece in plain(m.group(1)).split(","):
            found.add(piece.strip())
    return found


def drive_map_words(source):
    """The words the drive map's parser takes, from its source: the switch
    words of its table, the "X=" words, the values those take (label=file)
    and the printer's heads (PRN:)."""
    code = read(os.path.join(source, "src/platform/host/drives/drive_map.cpp"))
    table = re.search(r"kSwitchWords\[\]\s*=\s*\{(.*?)\};", code, flags=re.S)
    switches = re.findall(r'\{\s*"([A-Z]+)"\s*,', table.group(1)) if table else []
    literals = set(re.findall(r'"([A-Z][A-Z0-9]*[=:]?)"', code))
    keyed = sorted(w for w in literals if w.endswith("="))
    heads = sorted(w for w in literals if w.endswith(":"))
    values = sorted(w for w in literals - set(switches) - set(keyed) - set(heads))
    return switches, keyed, values, heads


def menu_keys(source):
    code = read(os.path.join(source, "src/shell/menu.cpp"))
    return re.findall(r"Command\{'([A-Z])'", code)


# The comment screen's key constants as the man page names them.
SCREEN_KEY_NAMES = {"Insert": "Insert", "Delete": "Delete", "Left": "Left", "Right": "Right",
                    "Home": "Home", "End": "End", "Up": "Up", "Down": "Down",
                    "Backspace": "Backspace", "Enter": "Enter", "Escape": "Esc"}


def comment_screen_keys(source):
    code = read(os.path.join(source, "src/comments/addcom.cpp"))
    names = []
    for key in re.findall(r"case (?:bios::)?k(\w+):", code):
        pf = re.fullmatch(r"PF(\d+)", key)
        names.append(f"F{pf.group(1)}" if pf else SCREEN_KEY_NAMES.get(key, key))
    return names


def check_man(source):
    pages = man_pages(source)
    for name in pages:
        path = os.path.join(source, "man", name)
        text, warnings = render(path)
        if warnings:
            fail(f"{name} renders with warnings:\n{warnings}")
        see_also = sections(read(path)).get("SEE ALSO", "")
        for other in pages:
            if other != name and f"{other[:-2]}(1)" not in render_fragment(see_also):
                fail(f"{name}: SEE ALSO does not name {other[:-2]}(1)")
        if README_PLACE not in text:
            fail(f"{name} does not say the README is installed as {README_PLACE}")

    source_text = read(os.path.join(source, "man/disklore.1"))
    parts = sections(source_text)
    drives = parts.get("DRIVES", "")
    drive_tags = tags(drives)
    drives_text = render_fragment(drives)
    switches, keyed, values, heads = drive_map_words(source)
    if not switches or not keyed or not values or not heads:
        fail("the drive map's words were not found in drive_map.cpp: "
             f"{switches} {keyed} {values} {heads}")
    for word in switches:
        if word.lower() not in drive_tags:
            fail(f"disklore.1: DRIVES has no entry for the drive map's word {word.lower()}")
    for word in keyed:
        if not any(t.startswith(word.lower()) for t in drive_tags):
            fail(f"disklore.1: DRIVES has no entry for the drive map's word {word.lower()}")
        for value in values:
            if f"{word}{value}".lower() not in drive_tags:
                fail(f"disklore.1: DRIVES has no entry for {word.lower()}{value.lower()}")
    for head in heads:
        if not re.search(rf"(?<!\w){re.escape(head)}", drives_text):
            fail(f"disklore.1: DRIVES does not name the printer's {head}")

    command_tags = tags(parts.get("COMMANDS", ""))
    keys = menu_keys(source)
    if not keys:
        fail("the menu's commands were not found in menu.cpp")
    for key in keys:
        if key not in command_tags:
            fail(f"disklore.1: COMMANDS has no entry for the command {key}")

    screen = parts.get("THE COMMENT SCREEN", "")
    screen_tags = tags(screen)
    screen_text = render_fragment(screen)
    names = comment_screen_keys(source)
    if not names:
        fail("the comment screen's keys were not found in addcom.cpp")
    for name in names:
        if name not in screen_tags and not re.search(rf"\b{re.escape(name)}\b", screen_text):
            fail(f"disklore.1: THE COMMENT SCREEN does not name the key {name}")


def render_fragment(roff):
    """A page, or a piece of its source, as plain text, without hyphenation
    or line breaks inside a paragraph."""
    with tempfile.NamedTemporaryFile("w", suffix=".1", encoding="utf-8") as f:
        f.write(roff if roff.startswith(".TH") else ".TH X 1\n" + roff)
        f.flush()
        run = subprocess.run(
            ["groff", "-man", "-Tascii", "-rHY=0", "-rLL=2000n", "-P-cbou", f.name],
            capture_output=True, text=True, check=False)
        return run.stdout


# --- make install and make uninstall ---------------------------------------

def make(source, target, destdir, programs):
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    # The programs are the ones this build made: the release build is not
    # made again for the test.
    return subprocess.run(
        ["make", "-s", "-C", source, "-o", "release", target, f"DESTDIR={destdir}",
         "PREFIX=/usr", f"PROGRAM_DIR={programs}"],
        capture_output=True, text=True, env=env, stdin=subprocess.DEVNULL, check=False)


def files_under(root):
    return sorted(os.path.relpath(os.path.join(d, n), root)
                  for d, _, names in os.walk(root) for n in names)


def check_install(source, programs):
    with tempfile.TemporaryDirectory() as destdir:
        run = make(source, "install", destdir, programs)
        if run.returncode != 0:
            fail(f"make install failed: {run.stdout}{run.stderr}")
            return
        readme = os.path.join(destdir, "usr", README_PLACE)
        if not os.path.isfile(readme):
            fail(f"make install did not put the README in {README_PLACE}: {files_under(destdir)}")
        elif read(readme) != read(os.path.join(source, "README.md")):
            fail("the README installed is not the README of the sources")
        for page in man_pages(source):
            if not os.path.isfile(os.path.join(destdir, "usr/share/man/man1", page)):
                fail(f"make install did not install the man page {page}")
        program = os.path.join(destdir, "usr/bin/disklore")
        if not os.access(program, os.X_OK):
            fail("make install did not install disklore")

        run = make(source, "uninstall", destdir, programs)
        if run.returncode != 0:
            fail(f"make uninstall failed: {run.stdout}{run.stderr}")
        left = files_under(destdir)
        if left:
            fail(f"make uninstall left {left}")
        if os.path.exists(os.path.dirname(readme)):
            fail("make uninstall left the folder share/doc/disklore")


def main(argv):
    if len(argv) < 3 or argv[1] not in ("help", "man", "install"):
        print(__doc__, file=sys.stderr)
        return 2
    what, source = argv[1], argv[2]
    if what == "help":
        check_help(source, argv[3])
    elif what == "man":
        check_man(source)
    else:
        check_install(source, argv[3])
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
