#pragma once
// The archives read through the system's archive library: 7z, RAR (both
// kinds), CAB, and tar plain or compressed (gzip, bzip2, xz, lzma, zstd,
// compress, lzip), and the data of LZH members by the usual methods. The
// library runs in the archive helper alone (unpacker.h), never in the
// program: a crash or a run without end costs the helper, and the archive
// stays a plain file. Without a helper (none given, or none installed)
// these archives are plain files.
//
// Recognised by their first bytes before the library is asked:
//   7z     37h 7Ah BCh AFh 27h 1Ch        RAR  "Rar!" 1Ah 07h
//   CAB    "MSCF" 00 00 00 00             tar  "ustar" at 257
//   gzip 1Fh 8Bh, compress 1Fh 9Dh, bzip2 "BZh", xz FDh "7zXZ" 00,
//   zstd 28h B5h 2Fh FDh, lzip "LZIP", lzma 5Dh 00 00: only when the
//   library finds a tar inside.
// A RAR self-extractor (rar_program.h) is read from its archive's marker on.
//
// A member's name is its archive's own bytes, taken as code page 437 as a
// ZIP's are, or, where the archive stores characters, those characters in
// code page 437. A folder entry naming the archive's top ("./" of a tar
// made of a folder) is no member.

#include <optional>
#include <string>

#include "platform/host/archives/member.h"
#include "platform/host/archives/unpacker.h"
#include "platform/host/media/medium.h"

namespace disklore::archives {

// Whether the first bytes of a file (at least 8 of them, 262 for a tar,
// or the whole file) begin with one of the signatures above.
bool library_head(const std::string& head);
// The first bytes library_head looks at: a tar's "ustar" ends at 262.
inline constexpr size_t kLibraryHeadBytes = 262;
// Whether `first`, fewer bytes than that, may still begin a tar: its first
// bytes are its first member's name, up to a NUL, and a name with a control
// byte is refused anyway (sound_member_path).
bool may_begin_tar(const std::string& first);

// Whether `file` is one of these archives, or a RAR self-extractor.
bool is_library_archive(media::Medium& file, Unpacker* unpacker);

// The members, each with the first 512 bytes of its data (64 KiB for a
// FILE_ID.DIZ) while the archive's data read stays within its bounds.
std::optional<Members> list_library(media::Medium& file, std::string* why, Unpacker* unpacker);

// Up to `limit` bytes of `m`, a member listed by list_library (from the
// bytes taken while it was listed where they are enough); none when they
// cannot be read.
std::optional<std::string> library_member_bytes(media::Medium& file, const Member& m,
                                                uint64_t limit, Unpacker* unpacker);

// The first bytes of the LZH `file`'s members that the library decodes
// (Packing::kLibrary), into their `head`: one walk of the whole archive,
// each member's first bytes taken as the walk passes it, in place of one
// request for each member. Nothing is taken unless the library's members
// are `members`, in order and size.
void library_lzh_heads(media::Medium& file, Unpacker* unpacker, Members& members);

// Up to `limit` bytes of the LZH member whose header begins at `header`
// and whose data ends at `end` (-lh5-, -lh6- or -lh7-, which the library
// decodes); none when they cannot be read or do not match their CRC.
std::optional<std::string> library_lzh_bytes(media::Medium& file, Unpacker* unpacker,
                                             uint64_t header, uint64_t end, uint64_t limit);

}  // namespace disklore::archives
