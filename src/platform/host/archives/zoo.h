#pragma once
// The members of a ZOO archive: a chain of directory entries, each naming
// the next, from the offset the archive header gives.
//
// Archive header:
//    0 20  text ("ZOO 2.10 Archive.", 1Ah)
//   20  4  tag FDC4A7DCh        24  4  offset of the first entry
//   28  4  the same offset negated (a check)
//   32  1  major version        33  1  minor version
// Directory entry:
//    0  4  tag FDC4A7DCh        4  1  type (1, or 2 with the variable part)
//    5  1  method: 0 stored, 1 LZW, 2 LZH
//    6  4  offset of the next entry (0: this one ends the chain and is none)
//   10  4  offset of the data
//   14  2  DOS date            16  2  DOS time        18  2  CRC-16
//   20  4  original size       24  4  compressed size
//   28  1  major version       29  1  minor version
//   30  1  deleted (1)         31  1  structure
//   32  4  offset of a comment 36  2  its length
//   38 13  8.3 name, ended by 0
//   type 2:
//   51  2  length of the variable part  53  1  time zone  54  2  entry CRC
//   56  1  long name length    57  1  folder name length
//   58     the long name, then the folder name ("/" between folders)

#include <optional>
#include <string>

#include "platform/host/archives/member.h"
#include "platform/host/media/medium.h"

namespace disklore::archives {

// Whether the first bytes of a file begin as a ZOO archive: its text.
bool zoo_head(const std::string& head);

// Whether `file` begins with a ZOO archive header whose two offsets agree.
bool is_zoo(media::Medium& file);

std::optional<Members> list_zoo(media::Medium& file, std::string* why);

}  // namespace disklore::archives
