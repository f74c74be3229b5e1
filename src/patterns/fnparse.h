#pragma once
// Reading a file specification from the keyboard as the two patterns the
// database compares names with: a name pattern of up to 8 characters and an
// extension pattern of up to 3, upper-cased as typed.

#include <string>
#include <string_view>

#include "database/context.h"

namespace disklore {

// Reads one line (at most 12 characters) and splits it at its first ".".
// 0 when both patterns were produced into *name and *ext; 1 for an empty
// line or when core runs out ("Out of core in fnparse"), leaving both
// untouched.
[[nodiscard]] int fnparse(Context& ctx, std::string* name, std::string* ext);

// The two patterns of a specification as typed (already upper-cased): the
// name up to the first "." (at most 8 characters), the extension after it
// (at most 3), each ending just after a "*".
void split_file_spec(std::string_view typed, std::string* name, std::string* ext);

}  // namespace disklore
