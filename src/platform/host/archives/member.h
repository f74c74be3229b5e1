#pragma once
// What an archive reader gives for each member: enough to show it as a
// file (or a folder) of a directory, and, where the data is stored or
// packed by a method we decode, where its bytes lie so that they can be
// read back.
//
// Every reader is held to the archive it reads: a count, size or offset
// that points past the end of the archive is damage, and the archive is
// refused as a whole (the caller keeps it as a plain file). A reader never
// allocates more than the archive's own length for what it lists: each
// member costs at least a header's bytes of the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/disks/long_names.h"  // cp437_from_utf8, for names stored in UTF-8

namespace disklore::archives {

// How a member's bytes can be had: by a method the formats share, or by
// its format's own unpacker (archive.cpp's table of formats).
enum class Packing : uint8_t {
  kNone,     // not by us (an unknown method, an encrypted member)
  kStored,   // as they are, `packed` bytes at `offset`
  kDeflate,  // a raw deflate stream of `packed` bytes at `offset`
  kLibrary,  // by the format's unpacker, through the archive library in
             // its helper (member `index` of the library's walk; an LZH
             // member from its header at `header`)
  kOwn,      // by the format's unpacker, a method of its own decoded here
             // (ARJ's method `index`, 1 to 4), `packed` bytes at `offset`
};

struct Member {
  std::string path;  // inside the archive, '/' or '\\' between the names
  // The path as the archive stores it, where `path` is a conversion of it
  // that changed it (a UTF-8 name in code page 437, where two names may
  // come out the same): members are told apart by it. Empty: `path`
  // itself.
  std::string stored_path;
  uint64_t size = 0;  // uncompressed
  uint16_t date = 0;  // DOS packed
  uint16_t time = 0;  // DOS packed
  bool is_dir = false;
  bool encrypted = false;
  std::string method;  // the archive's name for its method ("deflate", "-lh5-")
  Packing packing = Packing::kNone;
  uint64_t offset = 0;  // of the data in the archive
  uint64_t packed = 0;  // bytes of data there
  uint32_t index = 0;   // kLibrary: the member's place; kOwn: the method
  uint64_t header = 0;  // kLibrary in an LZH: where the member's header begins
  uint32_t crc = 0;     // kOwn: the CRC-32 of the unpacked data
  // kLibrary: the first bytes of the data, read as the members were listed
  // (the library reads an archive front to back only).
  std::string head;
};

using Members = std::vector<Member>;

// More members than this in one archive are not listed: the archive stays
// a plain file.
inline constexpr uint64_t kMostMembers = 65536;

// The names along a member's path: empty names and "." dropped
// ("./DOCS//A.TXT" is DOCS, A.TXT).
std::vector<std::string> member_names(const std::string& path);

// The folders a member may lie in, as on a FAT disk: a deeper path is a
// hostile one (its tree would be walked and freed level by level).
inline constexpr size_t kMostMemberFolders = 127;

// Whether a name inside an archive may be shown as a file's name: no
// control byte, no "..", some name left once empty ones and "." are
// dropped, and no more than kMostMemberFolders folders above it.
bool sound_member_path(const std::string& path);

// A host time (seconds since 1970) as DOS packs it, in local time: the
// earliest DOS date (1 Jan 1980) for anything before, the last for after.
void dos_date_time(int64_t seconds, uint16_t* date, uint16_t* time);

}  // namespace disklore::archives
