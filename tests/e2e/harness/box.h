#pragma once
// A box of disk images side by side in one folder, read as the drive map
// "A: box/* advance label=file" reads them: each image a disk labelled by
// its file name, SPACE alone going on to the next. The box tests catalogue
// the whole box, save it with W and compare the disks disklore-export gives
// back.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "harness/folder.h"
#include "harness/session.h"

namespace disklore::e2e {

// The folder box/ of `f` filled by the script tests/e2e/`script` (its one
// argument the folder), and the drive map that reads it; false when the
// script fails.
[[nodiscard]] bool make_box(Folder& f, std::string_view script);

// The drive map of the box in `f`.
void map_box(Folder& f);

// The session of the box tests in `f`, on a fixed day of indexing.
Options box_session(const Folder& f);

// From the menu: A, then SPACE alone for each image, each read as the next
// volume of `disks`, until the list is read through and the title says
// `title`; a key then goes back to the menu.
void read_box(Session& s, const std::vector<std::string>& disks, std::string_view title);

// W to DISKLORE.DIR, then Q and Y.
void save_and_quit(Session& s);

// The records of the catalogue DISKLORE.DIR saved in `dir` as
// disklore-export writes them (JSON Lines, `report` --files or --disks),
// keyed by disk, each without its disk's name, in catalogue order; a line
// that names no disk under "?".
std::map<std::string, std::vector<std::string>> export_by_disk(const std::string& dir,
                                                               const std::string& report);

}  // namespace disklore::e2e
