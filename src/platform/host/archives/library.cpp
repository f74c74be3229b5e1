#include "platform/host/archives/library.h"

#include <cstring>

#include "platform/host/archives/le_bytes.h"

namespace disklore::archives {

namespace {

constexpr uint32_t kHeadBytes = 512;
constexpr uint32_t kDizBytes = uint32_t{64} << 10;

bool magic(const std::vector<uint8_t>& h, const char* m, size_t n, size_t at = 0) {
  return h.size() >= at + n && std::memcmp(&h[at], m, n) == 0;
}

ArchiveBytes whole(media::Medium& file) {
  ArchiveBytes b;
  b.file = &file;
  b.length = file.length();
  return b;
}

Member member_of(const LibraryEntry& e) {
  Member m;
  m.path = e.utf8 ? cp437_from_utf8(e.name) : e.name;
  // Names alike in code page 437 stay two members, told apart by the name
  // as the archive stores it, as a ZIP's are.
  if (e.utf8 && m.path != e.name) m.stored_path = e.name;
  m.is_dir = e.is_dir;
  m.size = e.size_set ? e.size : 0;
  dos_date_time(e.mtime, &m.date, &m.time);
  m.encrypted = e.encrypted;
  m.method = e.method;
  m.packing = m.encrypted || m.is_dir ? Packing::kNone : Packing::kLibrary;
  m.index = e.index;
  m.head = e.head;
  return m;
}

}  // namespace

bool is_library_archive(media::Medium& file, Unpacker* unpacker) {
  std::vector<uint8_t> h;
  if (!read_at(file, 0, h, static_cast<size_t>(std::min<uint64_t>(file.length(), 512))))
    return false;
  if (magic(h, "7z\xBC\xAF\x27\x1C", 6) || magic(h, "Rar!\x1A\x07", 6) ||
      magic(h, "MSCF\0\0\0\0", 8) || magic(h, "ustar", 5, 257))
    return true;
  const bool compressed =
      magic(h, "\x1F\x8B", 2) || magic(h, "\x1F\x9D", 2) || magic(h, "BZh", 3) ||
      magic(h,
            "\xFD"
            "7zXZ\0",
            6) ||
      magic(h, "\x28\xB5\x2F\xFD", 4) || magic(h, "LZIP", 4) || magic(h, "\x5D\0\0", 3);
  if (!compressed || !unpacker) return false;
  // A compressed file is an archive when a tar header comes out of it, or
  // when the helper did not live to say (its listing will fail too, and
  // the directory is not read in full); one the library cannot open (a
  // lone gzip, or one that needs more memory than the helper has) is none.
  const Listing l = unpacker->list(whole(file), ListWanted{1, 0, 0});
  return l.answer == Answer::kMore || l.answer == Answer::kFailed ||
         (l.answer == Answer::kOk && !l.entries.empty());
}

std::optional<Members> list_library(media::Medium& file, Unpacker* unpacker, std::string* why) {
  auto fail = [&](const std::string& what) -> std::optional<Members> {
    if (why) *why = what;
    return std::nullopt;
  };
  if (!unpacker) return fail("no archive helper");
  const Listing l = unpacker->list(
      whole(file), ListWanted{static_cast<uint32_t>(kMostMembers + 1), kHeadBytes, kDizBytes});
  switch (l.answer) {
    case Answer::kOk:
      if (l.entries.size() > kMostMembers) return fail("too many members");
      break;
    case Answer::kNoArchive:
      return fail("not an archive the library reads");
    case Answer::kMore:
      return fail("too many members");
    case Answer::kDamaged:
    case Answer::kFailed:
    case Answer::kNoHelper:
      return fail(l.why);
  }
  Members out;
  out.reserve(l.entries.size());
  for (const LibraryEntry& e : l.entries) {
    Member m = member_of(e);
    if (m.is_dir && member_names(m.path).empty()) continue;
    out.push_back(std::move(m));
  }
  return out;
}

std::optional<std::string> library_member_bytes(media::Medium& file, Unpacker* unpacker,
                                                uint32_t index, uint64_t limit) {
  if (!unpacker) return std::nullopt;
  return unpacker->read(whole(file), index, 0, limit);
}

std::optional<std::string> library_lzh_bytes(media::Medium& file, Unpacker* unpacker,
                                             uint64_t header, uint64_t end, uint64_t limit) {
  if (!unpacker) return std::nullopt;
  ArchiveBytes b;
  b.file = &file;
  b.base = std::min(header, file.length());
  b.length = std::max(std::min(end, file.length()), b.base) - b.base;
  b.end_mark = true;
  b.formats = unpack::Formats::kLzh;
  return unpacker->read(b, 0, 0, limit);
}

}  // namespace disklore::archives
