#pragma once
// The file viewer of the add-comments screen (PF9): the file read from the
// diskette in the indexing drive, after a check that it is the diskette the
// file was recorded from, paged nine lines at a time through the window of
// rows 15 to 23, row 24 holding its prompts. When another diskette is in a
// drive with a swap list, the drive is asked for the right one
// (Drives::insert_disk_holding); only when none fits is it the wrong disk.

#include <cstdint>
#include <functional>
#include <string>

#include "database/context.h"

namespace disklore {

// Shows file `file` (an index into filetab). Returns when the user presses
// PF10, or after any key when the file cannot be shown. When the window
// changes its size while the file is paged, `draw_above` draws the screen
// above the window again (rows 1 to 14), and the viewer its window and
// prompt.
void viewfile(Context& ctx, uint16_t file, const std::function<void()>& draw_above = {});

// Where the file lies on the indexing drive: idxdrive, the subdirectory's
// path for a file outside the root, and NAME.EXT (a trailing dot without
// extension): A:\LETTERS\WORK.TXT, A:\READ.ME, A:\README.
std::string view_path(const Context& ctx, uint16_t file);

// A line of the file as the window shows it: a tab as one blank, every
// other byte outside 20h..7Eh as ".".
std::string view_line(std::string_view line);

}  // namespace disklore
