#pragma once
// The archives read through the system's archive library: 7z, RAR (both
// kinds), CAB, and tar plain or compressed (gzip, bzip2, xz, lzma, zstd,
// compress, lzip). Only those formats and filters are switched on, so
// that the library never takes a ZIP, an LZH or a lone compressed file
// for one of its own, and never runs a program.
//
// Recognised by their first bytes before the library is asked:
//   7z     37h 7Ah BCh AFh 27h 1Ch        RAR  "Rar!" 1Ah 07h
//   CAB    "MSCF" 00 00 00 00             tar  "ustar" at 257
//   gzip 1Fh 8Bh, compress 1Fh 9Dh, bzip2 "BZh", xz FDh "7zXZ" 00,
//   zstd 28h B5h 2Fh FDh, lzip "LZIP", lzma 5Dh 00 00: only when the
//   library finds a tar inside.

#include <optional>
#include <string>

#include "platform/host/archives/member.h"
#include "platform/host/media/medium.h"

namespace disklore::archives {

bool is_library_archive(media::Medium& file);

// The members, each with the first `head_bytes` of its data (64 KiB for a
// FILE_ID.DIZ) while the archive's data read stays within its bounds.
std::optional<Members> list_library(media::Medium& file, std::string* why);

// Up to `limit` bytes of member `index`; none when they cannot be read.
std::optional<std::string> library_member_bytes(media::Medium& file, uint32_t index,
                                                uint64_t limit);

}  // namespace disklore::archives
