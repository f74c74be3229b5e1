#pragma once
// The members of an ARC archive (and of the PAK archives that extend it):
// headers one after the other, each followed by its member's data.
//
//    0  1  1Ah
//    1  1  method: 0 the end of the archive; 1 stored (an old header,
//          without the original size); 2 stored; 3 packed; 4 squeezed;
//          5-8 crunched; 9 squashed; 10 crushed; 11 distilled;
//          20-29 information that is no member; 30 a folder, whose data
//          holds its members as an archive of their own; 31 the end of
//          a folder
//    2 13  name, ended by 0 (an 8.3 name)
//   15  4  compressed size
//   19  2  DOS date            21  2  DOS time        23  2  CRC-16
//   25  4  original size (not in a method 1 header)
//   29     the data

#include <optional>
#include <string>

#include "platform/host/archives/member.h"
#include "platform/host/media/medium.h"

namespace disklore::archives {

// Whether the first bytes of a file begin as an ARC header: 1Ah and a
// method from 1 to 30.
bool arc_head(const std::string& head);

// Whether `file` begins with an ARC header of a member or a folder whose
// name is ended in its field.
bool is_arc(media::Medium& file);

std::optional<Members> list_arc(media::Medium& file, std::string* why);

}  // namespace disklore::archives
