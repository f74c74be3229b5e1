#pragma once
// Writing a volume label onto the diskette in the indexing drive.

#include <string_view>

#include "database/context.h"

namespace disklore {

// Asks for a volume name and writes it onto the disk in the drive named by
// `drive` ("A:\\"): a new label on a disk without one, or in place of the
// label it has. The name written (11 characters, blank-filled, owned by the
// caller) when a label was written or changed; none for an empty answer or
// when the disk refused.
Line setlabel(Context& ctx, std::string_view drive);

}  // namespace disklore
