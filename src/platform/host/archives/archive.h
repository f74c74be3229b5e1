#pragma once
// An archive read as a folder: which format a file is, by its content
// alone, its members, and the bytes of a member where they can be had
// (stored or deflated data, a format's own methods, or through the archive
// library in its helper). Each format is one row of archive.cpp's table and
// one reader of its own.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/archives/member.h"
#include "platform/host/archives/unpacker.h"
#include "platform/host/media/medium.h"

namespace disklore::archives {

// Which of the formats (archive.cpp's table, one row for each) an archive
// is: what a tree remembers its archive by.
enum class Format : uint8_t { kZip, kArj, kLzh, kArc, kZoo, kLibrary };

// The format of `file`, each asked in the table's order by its content
// alone, and last those that look at the file's end alone (a ZIP archive
// behind other bytes); none for a file that is no archive we read. The
// archives of the library (library.h) are read through `unpacker`, the
// archive helper; without one, a compressed file is never taken for an
// archive.
std::optional<Format> recognise(media::Medium& file, Unpacker* unpacker = nullptr);

// Whether the first bytes of a file (at least 8 of them, or the whole
// file) begin as one of the formats' archives (a program, "MZ", may carry
// the archive of some at its end: `programs` says whether to count it): a
// cheap look before the file is opened. A file that begins as none may
// still be a ZIP archive behind other bytes, which only its end tells.
bool may_be_archive(const std::string& head, bool programs);

// How many first bytes may_be_archive looks at, at most: those of a
// member that tell whether it may be an archive.
size_t archive_head_bytes();

// How many first bytes tell almost every member: all the head tests but a
// tar's look at no more. Past them a member is looked at further only when
// may_look_further says so.
inline constexpr size_t kFirstLookBytes = 8;
bool may_look_further(const std::string& first);

// The smallest archive of any format read here (an empty ZIP, its end
// record alone): a smaller file is none.
inline constexpr uint64_t kLeastArchiveBytes = 22;

// The members of `file` in `format`; none, with `why` set, when the
// archive is damaged or hostile.
std::optional<Members> list_members(Format format, media::Medium& file, std::string* why,
                                    Unpacker* unpacker = nullptr);

// Up to `limit` bytes of the data of `m`, a member of `file` (of
// `format`); none when they cannot be had (an unknown method, an encrypted
// member, damaged data). Never more than `limit` bytes are held, however
// large the member says it is.
std::optional<std::string> member_bytes(Format format, media::Medium& file, const Member& m,
                                        uint64_t limit, Unpacker* unpacker = nullptr);

}  // namespace disklore::archives
