#pragma once
// The members of an LZH (LHA) archive, from the header in front of each
// member's data; a header whose first byte is 0 ends the archive. Four
// header levels share the first 21 bytes:
//
//    2  5  method: "-lh0-" stored, "-lh1-" ... "-lh7-", "-lzs-", "-lz5-",
//          "-pm0-" ..., "-lhd-" a directory
//    7  4  compressed size     11  4  original size
//   15  4  level 0 and 1: DOS time (low word) and date (high word);
//          levels 2 and 3: seconds since 1970 (UTC)
//   19  1  level 0 and 1: DOS attributes   20  1  header level
//
// Level 0:  0 1 header size (from byte 2)   1 1 checksum (byte sum of those)
//          21 1 name length, the name (with "\" or FFh between folders),
//          then 2 bytes CRC-16 of the data
// Level 1:  as level 0, then 1 byte system id and the 2-byte size of the
//          first extended header; the compressed size counts the extended
//          headers, which come before the data
// Level 2:  0 2 size of the whole header, extended headers included
//          21 2 CRC-16   23 1 system id   24 2 size of the first extended header
// Level 3: 0 2 the width of the sizes that follow: 4
//          21 2 CRC-16   23 1 system id   24 4 size of the whole header,
//          extended headers included   28 4 size of the first extended header
// Extended header: 1 byte type, its data, the size of the next one (0:
// none) in 2 bytes (4 at level 3); the size counts all three. Types: 01h
// the name, 02h the folders (FFh between them), 40h DOS attributes.

#include <optional>
#include <string>

#include "platform/host/archives/member.h"
#include "platform/host/archives/unpacker.h"
#include "platform/host/media/medium.h"

namespace disklore::archives {

// Whether the first bytes of a file (at least 7) begin as an LZH header:
// a method's dashes at 2 and 6.
bool lzh_head(const std::string& head);

// Whether `file` begins with an LZH header of level 0, 1, 2 or 3.
bool is_lzh(media::Medium& file);

std::optional<Members> list_lzh(media::Medium& file, std::string* why);

// Up to `limit` bytes of `m`, a member of `file` packed by one of the
// usual methods, which the archive library decodes through `unpacker`
// (Packing::kLibrary); none without a helper, or for another member.
std::optional<std::string> lzh_member_bytes(media::Medium& file, const Member& m, uint64_t limit,
                                            Unpacker* unpacker);

}  // namespace disklore::archives
