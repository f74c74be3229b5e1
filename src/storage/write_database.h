#pragma once
// Writing the database in core to a stream in the layout of record_codec.h.

#include "database/database.h"
#include "platform/files.h"

namespace disklore {

// Writes the whole database: header, disks, subdirectories, files in table
// order (the sort order is not kept). Every path, comment and category goes
// out as the loader reads its line back (at most 254 characters, up to a
// line feed, every other byte as it is), so the file always loads again.
// False at the first part that does not go out completely. Neither flushes
// nor closes the stream.
[[nodiscard]] bool write_database(const Database& db, Stream& out);

}  // namespace disklore
