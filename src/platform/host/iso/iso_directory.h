#pragma once
// Reading the directory records of one ISO 9660 directory.
//
// Records lie one after another in each 2048-byte sector of the
// directory's extent; a length byte of 0 leaves the rest of the sector
// empty. A record that runs past the end of its sector, is shorter than
// its identifier needs, or lies past the end of the image ends the
// reading there, as a cut. So does a file whose data lies past the end of
// the image (a truncated image): it is listed, with its recorded size, and
// the directory counts as not read in full. A directory is read up to
// 8 MiB and 65536 records; anything beyond is a cut too.
//
// Multi-extent files (flag bit 7: more records follow for this file) come
// back as one record with all their extents and the sum of their sizes;
// associated files (flag bit 2) are left out.
//
// The System Use area after a record's identifier (padded to an even
// offset) holds entries of a signature (2 bytes), a length (1, the whole
// entry), a version and data; an entry too short, or running past the
// record, ends the area, and so does ST. Only the record's own area is
// read (a continuation area elsewhere on the disc is not followed).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/iso/iso_image.h"

namespace disklore::iso {

inline constexpr uint64_t kMaxDirBytes = 8u << 20;
inline constexpr size_t kMaxRecords = 65536;

namespace flag {
inline constexpr uint8_t kHidden = 0x01;  // the "existence" bit
inline constexpr uint8_t kDirectory = 0x02;
inline constexpr uint8_t kAssociated = 0x04;
inline constexpr uint8_t kMultiExtent = 0x80;
}  // namespace flag

struct Record {
  std::string id;  // as recorded; "\0" is the directory itself, "\1" its parent
  uint8_t flags = 0;
  Extent first;                 // where its data begins
  std::vector<Extent> more;     // the further extents of a multi-extent file
  uint64_t size = 0;            // the sum of the extents' lengths
  uint16_t date = 0, time = 0;  // DOS packed, from the recording date
  // Rock Ridge, from the System Use entries after the identifier: the
  // name (NM, its pieces joined; the bytes as recorded, empty for none)
  // and whether the record opens with the SP entry that marks, in the
  // root's own record, a disc using them.
  std::string rr_name;
  bool rr_marked = false;
  bool is_dir() const { return flags & flag::kDirectory; }
  bool is_self() const { return id.size() == 1 && id[0] == '\0'; }
  bool is_parent() const { return id.size() == 1 && id[0] == '\1'; }
  std::vector<Extent> extents() const {
    std::vector<Extent> all{first};
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }
};

struct Directory {
  std::vector<Record> records;  // in recorded order
  bool cut = false;
};

Directory read_directory(const Image& image, const Extent& dir);

// A recording date and time (seven bytes: years since 1900, month, day,
// hour, minute, second, offset from GMT) as DOS packed date and time, the
// time as recorded: before 1980 (or not a date at all) as 1 January 1980
// 00:00:00, after 2107 as 31 December 2107 23:59:58.
void pack_recorded(const uint8_t* when, uint16_t& date, uint16_t& time);

}  // namespace disklore::iso
