#include "platform/host/archives/library.h"

#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/host/archives/header_read.h"
#include "platform/host/archives/rar_program.h"

namespace disklore::archives {

namespace {

constexpr uint32_t kHeadBytes = 512;
constexpr uint32_t kDizBytes = uint32_t{64} << 10;

// The first bytes of the library's archives; a compressed file is one
// only when a tar comes out of it.
struct Signature {
  std::string_view bytes;
  size_t at;
  bool compressed;
};

using namespace std::string_view_literals;

constexpr std::array kSignatures{
    Signature{"7z\xBC\xAF\x27\x1C"sv, 0, false},
    Signature{"Rar!\x1A\x07"sv, 0, false},
    Signature{"MSCF\0\0\0\0"sv, 0, false},
    Signature{"ustar"sv, 257, false},
    Signature{"\x1F\x8B"sv, 0, true},
    Signature{"\x1F\x9D"sv, 0, true},
    Signature{"BZh"sv, 0, true},
    Signature{"\xFD"
              "7zXZ\0"sv,
              0, true},
    Signature{"\x28\xB5\x2F\xFD"sv, 0, true},
    Signature{"LZIP"sv, 0, true},
    Signature{"\x5D\0\0"sv, 0, true},
};

// The signature `head` begins with; null for none.
const Signature* signature_of(std::string_view head) {
  for (const Signature& s : kSignatures)
    if (head.size() >= s.at + s.bytes.size() && head.substr(s.at, s.bytes.size()) == s.bytes)
      return &s;
  return nullptr;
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

// Whether `file` begins as one of the library's archives, looked into
// through the helper when it is a compressed file.
bool library_signature(media::Medium& file, Unpacker* unpacker) {
  std::vector<uint8_t> h;
  if (!read_at(file, 0, h, static_cast<size_t>(std::min<uint64_t>(file.length(), 512))))
    return false;
  const Signature* s =
      signature_of(std::string_view(reinterpret_cast<const char*>(h.data()), h.size()));
  if (!s) return false;
  if (!s->compressed) return true;
  if (!unpacker) return false;
  // A compressed file is an archive when a tar header comes out of it, or
  // when the helper did not live to say (its listing will fail too, and
  // the directory is not read in full); one the library cannot open (a
  // lone gzip, or one that needs more memory than the helper has) is none.
  const Listing l = unpacker->list(whole(file), ListWanted{1, 0, 0});
  return l.answer == Answer::kMore || l.answer == Answer::kFailed ||
         (l.answer == Answer::kOk && !l.entries.empty());
}

}  // namespace

bool library_head(const std::string& head) {
  return signature_of(head) != nullptr;
}

bool may_begin_tar(const std::string& first) {
  for (char c : first) {
    if (c == '\0') return true;
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool is_library_archive(media::Medium& file, Unpacker* unpacker) {
  return library_signature(file, unpacker) || rar_behind_program(file);
}

std::optional<Members> list_library(media::Medium& file, std::string* why, Unpacker* unpacker) {
  auto fail = [&](const std::string& what) -> std::optional<Members> {
    if (why) *why = what;
    return std::nullopt;
  };
  if (!unpacker) return fail("no archive helper");
  // A self-extractor's archive is read from its marker on.
  const std::unique_ptr<media::Medium> rar = rar_view(file);
  const Listing l =
      unpacker->list(whole(rar ? *rar : file),
                     ListWanted{static_cast<uint32_t>(kMostMembers + 1), kHeadBytes, kDizBytes});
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

std::optional<std::string> library_member_bytes(media::Medium& file, const Member& m,
                                                uint64_t limit, Unpacker* unpacker) {
  if (m.packing != Packing::kLibrary) return std::nullopt;
  const uint64_t want = std::min(limit, m.size);
  if (m.head.size() >= want)
    return m.head.substr(0, static_cast<size_t>(std::min<uint64_t>(limit, m.head.size())));
  if (!unpacker) return std::nullopt;
  const std::unique_ptr<media::Medium> rar = rar_view(file);
  return unpacker->read(whole(rar ? *rar : file), m.index, 0, want);
}

void library_lzh_heads(media::Medium& file, Unpacker* unpacker, Members& members) {
  if (!unpacker) return;
  std::vector<Member*> ours;
  bool decoded = false;
  for (Member& m : members) {
    if (m.is_dir) continue;
    ours.push_back(&m);
    decoded = decoded || m.packing == Packing::kLibrary;
  }
  if (!decoded) return;
  ArchiveBytes b = whole(file);
  b.formats = unpack::Formats::kLzh;
  const Listing l =
      unpacker->list(b, ListWanted{static_cast<uint32_t>(kMostMembers + 1), kHeadBytes, kDizBytes});
  if (l.answer != Answer::kOk) return;
  std::vector<const LibraryEntry*> theirs;
  for (const LibraryEntry& e : l.entries)
    if (!e.is_dir) theirs.push_back(&e);
  if (theirs.size() != ours.size()) return;
  for (size_t i = 0; i < ours.size(); ++i)
    if (!theirs[i]->size_set || theirs[i]->size != ours[i]->size) return;
  for (size_t i = 0; i < ours.size(); ++i)
    if (ours[i]->packing == Packing::kLibrary) ours[i]->head = theirs[i]->head;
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
