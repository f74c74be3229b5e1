#pragma once
// The drive map: which source is behind each drive letter and where the
// printer goes, one line each:
//
//   A: ~/floppies/*.img                # a swap list by pattern
//   A: disk1.img disk2.img disk3.img   # or listed
//   A: ~/box/*.img ~/box/*.iso advance # a swap list that advances by itself
//   B: /dev/sdb                        # an image or a device
//   D: "/media/me/My Backup" label=BACKUP
//   E: ~/rescue/*.iso label=file       # each image labelled by its file name
//   F: ~/box/*.img label=auto          # its own label, else by its file name
//   PRN: |lp                           # or PRN: listings.txt
//
// "#" at the start of a word begins a comment; double quotes hold a path
// with blanks (quoted and bare pieces of one word join up); "~" or "~/" at
// the start of a path is the home folder. A drive line is a letter and a
// colon, one or more paths, "label=NAME" for the label of a folder (no
// control characters in it), "label=file" (any case, unquoted) for a
// label made from the file name of each image (host_drives.h) or
// "label=auto" (any case, unquoted) for each image's own label where it
// tells the image apart, else the one made from its file name, and
// the word "advance" (any case) for a swap list that puts the next image in
// the drive each time a disk has been read from it (drive_table.h), and the
// words "archives", "descriptions" and "longnames" for what the walk reads
// beyond the directories, "follow" for comments that follow a file
// moved to another path of a re-read disk, and "checksums" for the CRC32,
// MD5 and SHA-1 of every file and image of a disk added; a file of one of
// these names is written
// "./advance" or in quotes. The
// printer line is "PRN:" (or "LPT1:") with a file name, or "|" and a command
// taking the rest of the line (up to a blank followed by "#"). A later line
// for the same letter replaces an earlier one. A line that cannot be
// understood is reported with its number and otherwise left out.
//
// Parsing is a pure function of the text; the paths are expanded (patterns,
// the kind of each source) when the drives are set up (host_drives.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace disklore {

struct DriveLine {
  char drive = 0;                  // 'A'..'Z'
  std::vector<std::string> paths;  // "~" expanded, patterns as written
  std::optional<std::string> label;
  bool label_from_file = false;  // "label=file"
  bool label_auto = false;       // "label=auto"
  bool advance = false;
  // What the walk reads beyond the directories (host_drives.h): archives'
  // members as files, the disk's own descriptions and long names as
  // comments.
  bool archives = false;
  bool descriptions = false;
  bool longnames = false;
  // Comments and categories follow a file moved within a re-read disk.
  bool follow = false;
  // Every file and image of a disk added is read whole for its checksums.
  bool checksums = false;
  int line = 0;
};

struct PrinterLine {
  bool command = false;  // a "|command" rather than a file
  std::string target;
  int line = 0;
};

// A line of the map that needs the user's eye, with its number, so that
// notices found later (when the drives are set up) can join them in line
// order.
struct MapNotice {
  int line = 0;
  std::string text;  // "<map> line N: <what>: <the line>"
};

struct DriveMap {
  std::vector<DriveLine> drives;  // in the order of the text, each letter once
  std::optional<PrinterLine> printer;
  std::vector<MapNotice> diagnostics;  // in line order
};

// `map_name` names the map in the diagnostics; `home` replaces "~".
DriveMap parse_drive_map(std::string_view text, std::string_view home, std::string_view map_name);

}  // namespace disklore
