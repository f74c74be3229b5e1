#pragma once
// Comments and categories handed from a disk's old entry to its re-read one.

#include <cstdint>

#include "database/context.h"

namespace disklore {

// For every file of disk `old_disk` (numbered below `first_new`) with a
// comment or a category, gives new copies of them to each new file (from
// `first_new` to nf - 1) of the same name, extension and subdirectory path.
// False when core ran out; the copies made until then stay.
[[nodiscard]] bool carry_over(Context& ctx, uint16_t old_disk, uint16_t first_new);

// Then, for every old file with a comment or a category that no new file
// of its name, extension and path took, gives them to the one new file of
// the same name, extension, size, date and time in another path that took
// nothing from carry_over: a file moved within the disk. Where both files
// have a SHA-1, the same SHA-1 instead, whatever the names (a file with
// checksums and one without still meet by name and stamp). Where two new
// files fit one old, or two old fit one new, none gets them. False when
// core ran out; the copies made until then stay.
[[nodiscard]] bool carry_over_moved(Context& ctx, uint16_t old_disk, uint16_t first_new);

}  // namespace disklore
