#pragma once
// A RAR self-extractor: an MS-DOS or Windows program ("MZ") with a RAR
// archive behind it, which the archive library reads from the archive's
// marker on, wherever the program ends.
//
// The archive is found by its marker and the sound header after it, so
// that a program that merely holds the marker's bytes (an unpacker) is no
// archive:
//   RAR 1.5 to 4: "Rar!" 1Ah 07h 00h, then the main header:
//     0 2 CRC (the low 16 bits of the CRC-32 of the header from byte 2 on)
//     2 1 type 73h   3 2 flags   5 2 size of the header (at least 13)
//   RAR 5: "Rar!" 1Ah 07h 01h 00h, then the main header:
//     0 4 CRC-32 of the header from byte 4 on
//     4   size of the rest of the header, then its type 1, each a
//         variable-length number (7 bits a byte, the high bit: more)

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/host/media/medium.h"

namespace disklore::archives {

// Where the RAR archive behind the program `file` begins; none when `file`
// is no program or holds none.
std::optional<uint64_t> rar_behind_program(media::Medium& file);

// `file` as the archive library is to read it: from the RAR archive's
// marker on for a RAR self-extractor; null for any other file (read
// whole).
std::unique_ptr<media::Medium> rar_view(media::Medium& file);

}  // namespace disklore::archives
