#include "main_usage.h"

#include <cstdio>
#include <string_view>

namespace disklore {

namespace {

constexpr std::string_view kUsage =
    "Usage: disklore [--help | --version]\n"
    "\n"
    "DISKLORE " DISKLORE_VERSION
    ", an interactive, menu-driven catalogue of every file on every\n"
    "diskette, for the terminal. Started without arguments it shows its screens\n"
    "and menu; its catalogue is kept in a database file (DISKLORE.DIR). Other\n"
    "arguments are ignored.\n"
    "\n"
    "Companions, for the database files outside the program:\n"
    "  disklore-export  a catalogue as CSV, JSON Lines or a FILES.BBS\n"
    "  disklore-find    files found in many catalogues at once, as F finds them\n"
    "  disklore-diff    what changed between two catalogues, as DISKLORE.BAK and\n"
    "                   DISKLORE.DIR\n"
    "\n"
    "Drives: the letters A: to Z: stand for FAT disk images, CD-ROM (ISO 9660)\n"
    "images, devices, swap lists of images or folders, as the drive map says:\n"
    "DISKLORE.DRV in the current directory, else $XDG_CONFIG_HOME/disklore/drives\n"
    "(~/.config/disklore/drives when XDG_CONFIG_HOME is not set). Without a map\n"
    "C: is the current directory, A: is /dev/fd0 when there is one, and the\n"
    "printer appends to PRN.TXT. A drive line's words (advance, label=, archives,\n"
    "descriptions, longnames, follow) are in man disklore.\n"
    "\n"
    "Environment:\n"
    "  XDG_CONFIG_HOME  where the drive map is looked for\n"
    "  HOME             the home folder: ~ in the drive map, the map's default place\n"
    "  DISKLORE_TODAY   YYYY-MM-DD: the date the program reads instead of today's\n"
    "\n"
    "The configuration file DISKLORE.CNF is read from the logged drive C: at\n"
    "start-up.\n"
    "More: man disklore, man disklore-export, man disklore-find, man disklore-diff,\n"
    "and the README of DISKLORE (share/doc/disklore/README.md under the prefix it\n"
    "was installed with, README.md of its sources).\n";

int answer(std::string_view text) {
  const bool ok =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  if (!ok) std::fputs("disklore: cannot write the standard output\n", stderr);
  return ok ? 0 : 1;
}

}  // namespace

std::optional<int> answer_usage(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help") return answer(kUsage);
    if (a == "--version") return answer("DISKLORE " DISKLORE_VERSION "\n");
  }
  return std::nullopt;
}

}  // namespace disklore
