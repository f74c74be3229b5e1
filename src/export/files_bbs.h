#pragma once
// A catalogue as the file lists of a bulletin board (FILES.BBS): one list
// for each disk and subdirectory that holds files, in the catalogue's order
// of disks, each disk's root first and then its subdirectories. A list
// begins with a line naming the disk and path ("WORK:\GAMES") and has a
// line for each of its files in catalogue order:
//
//   NAME.EXT       1234  12-01-91  comment
//
// the name and extension in 12 columns, the size right-aligned in 7 (a
// larger one takes the columns it needs), the date as MM-DD-YY, and the
// comment, if any. Lists are parted by an empty line. Texts keep their
// code page 437 bytes, less the control bytes, which a board would take as
// commands; lines end in CR LF.

#include "lineio/stream_io.h"
#include "storage/read_database.h"

namespace disklore {

// False when the output failed (the writer is failed then).
[[nodiscard]] bool write_files_bbs(const LoadedTables& t, Writer& out);

}  // namespace disklore
