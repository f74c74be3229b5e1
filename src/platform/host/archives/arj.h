#pragma once
// The members of an ARJ archive, from the header in front of each. Every
// header, the main header first, is
//
//    0  2  id 60h EAh
//    2  2  size of the basic header (0: the end of the archive; at most 2600)
//    4     basic header, of that size:
//          0  1  size of its fixed part (to the name)
//          1  1  version           2  1  version needed    3  1  host system
//                (0 MS-DOS, 2 UNIX, 8 NeXT, 11 Win32, ...)
//          4  1  flags: 01h garbled (encrypted), 04h continued on the next
//                volume, 08h continued from the last, 10h "/" in names
//          5  1  method: 0 stored, 1-3 compressed, 4 compressed fastest
//          6  1  file type: 0 binary, 1 text, 2 the main header,
//                3 a directory, 4 a volume label
//          7  1  reserved
//          8  4  DOS time (low word) and date (high word) of modification;
//                seconds since 1970 when the host system is UNIX (2) or
//                NeXT (8)
//         12  4  compressed size   16  4  original size   20  4  CRC-32
//         24  2  where the file's own name begins in the name
//         26  2  attributes        28  2  host data
//          at the fixed part's size: the name and a comment, each ended by 0
//    then  4  CRC-32 of the basic header
//    then extended headers, each a 2-byte size (0 ends them), that many
//          bytes and their 4-byte CRC-32
//    then the member's compressed data (none for the main header).

#include <optional>
#include <string>

#include "platform/host/archives/member.h"
#include "platform/host/media/medium.h"

namespace disklore::archives {

// Whether the first bytes of a file begin as an ARJ header: its id.
bool arj_head(const std::string& head);

// Whether `file` begins with an ARJ main header whose CRC holds.
bool is_arj(media::Medium& file);

std::optional<Members> list_arj(media::Medium& file, std::string* why);

// Up to `limit` bytes of `m`, a member of `file` packed by ARJ's own
// method (Packing::kOwn, arj_decode.h); none for another member.
std::optional<std::string> arj_member_bytes(media::Medium& file, const Member& m, uint64_t limit);

}  // namespace disklore::archives
