#pragma once
// Taking one disk out of the database with everything recorded for it.

#include <string_view>

#include "database/context.h"

namespace disklore {

// Removes the first disk named `name11` (the stored 11-character form) with
// its files, their comments and categories, and its subdirectories, and
// renumbers what remains in place: "Volume %s %s\n" with the name and
// `action` ("deleted" or "replaced"). 1 when a disk was removed; 0 when none
// has the name, nothing printed or changed. The file order goes back to
// file-number order. Does not set the modified flag.
[[nodiscard]] int diskdel(Context& ctx, std::string_view name11, const char* action);

// Removes disk number `d` in the same way, without a word.
void remove_disk(Database& db, uint16_t d);

}  // namespace disklore
