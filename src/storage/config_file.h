#pragma once
// The configuration file, "DISKLORE.CNF" unless named otherwise. A binary
// stream like the database file: lines end with a single LF, words are
// little-endian, a word of 0xFFFF cannot be stored.
//
//   offset  size      field (offsets with the default drive)
//   0       10        magic line "KATCONFIG" LF (8 characters compared)
//   10      2         maxfiles
//   12      2         maxdisks
//   14      2         maxsubdirs
//   16      2         expert
//   18      2         prwidth
//   20      2         prlines
//   22      1         makebak     "Y" or "N"
//   23      1         oneline
//   24      1         pagepause
//   25      1         nocomments
//   26      4         idxdrive as a line ("A:\" LF), read into 4 bytes
//   30      7         idxpattern as a line ("A:\*.*" LF), read into 7 bytes
//   37      2         number of exceptions, 0 to 10
//   39      variable  each exception: name line (read into 9 bytes), then
//                     extension line (4 bytes; empty without extension)
//
// The defaults written out make 51 bytes: the 39 above, "COMMAND" LF and
// "COM" LF.

#include <string>

#include "database/context.h"

namespace disklore {

inline constexpr char kConfigMagic[] = "KATCONFIG";
inline constexpr char kDefaultConfig[] = "DISKLORE.CNF";

// Reads the named file into the settings. A field that cannot be read
// keeps its old value and ends the reading; the fields before it keep their
// new ones. Limits are held to 1..16379, a count above 10 reads 10 entries,
// and the exceptions list holds the entries read completely. The tables are
// not touched.
void getconf(Context& ctx, const std::string& name);

// Writes the settings to the named file: in full under a temporary name
// beside it (safe_save.h), then put in its place, so that a failure leaves
// the old file as it was and a link of that name is replaced, not written
// through.
void putconf(Context& ctx, const std::string& name);

// The settings in the layout above; false when they did not all go out.
// Neither flushes nor closes the stream.
[[nodiscard]] bool write_config(const Settings& s, Stream& out);

}  // namespace disklore
