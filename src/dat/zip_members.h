#pragma once
// The members of a ZIP file holding a DAT, from its central directory
// (little-endian records):
//
// End of central directory, in the last 64 KiB + 22 bytes of the file:
//    0  4  signature 50h 4Bh 05h 06h     10  2  entries in all
//   12  4  size of the central directory 16  4  its offset
//   20  2  length of the comment that follows
// Central directory entry:
//    0  4  signature 50h 4Bh 01h 02h      8  2  flags: bit 0 encrypted
//   10  2  method: 0 stored, 8 deflate   16  4  CRC-32
//   20  4  compressed size               24  4  uncompressed size
//   28  2  name length                   30  2  extra field length
//   32  2  comment length                42  4  offset of the local header
//   46     name, extra field, comment
// Local header, before the member's data:
//    0  4  signature 50h 4Bh 03h 04h     26  2  name length
//   28  2  extra field length            30     name, extra field, data
//
// A DAT is far below the 4 GiB a ZIP64 record is needed for: an archive
// that defers its sizes to one (FFFFFFFFh) is refused. This reader needs
// no CRC-32 of its own, so that the companion programs name no library
// but the C library: the member's is checked as it is inflated.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::dat {

struct ZipMember {
  std::string name;
  bool directory = false;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t uncompressed = 0;
  uint64_t local_header = 0;
};

// The members in the directory's order; none, with `why`, for a damaged
// archive or one that needs ZIP64.
std::optional<std::vector<ZipMember>> zip_members(media::Medium& file, std::string* why);

// Where the member's data begins; none when its local header is not where
// the directory says.
std::optional<uint64_t> zip_data_offset(media::Medium& file, const ZipMember& m);

}  // namespace disklore::dat
