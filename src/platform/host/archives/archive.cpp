#include "platform/host/archives/archive.h"

#include <algorithm>
#include <array>

#include "platform/host/archives/arc.h"
#include "platform/host/archives/arj.h"
#include "platform/host/archives/library.h"
#include "platform/host/archives/lzh.h"
#include "platform/host/archives/zip.h"
#include "platform/host/archives/zoo.h"
#include "platform/host/media/inflate_stream.h"

namespace disklore::archives {

namespace {

// One archive format this program reads: how its first bytes look (a
// cheap look before a file is opened), how it is known by its content
// (`bid`, and `late_bid` after every format's bid: it looks at the file's
// end alone), how its members are listed, and how the data of a member
// packed by one of its own methods is had (Packing::kOwn, kLibrary; the
// methods the formats share are below the table).
struct ArchiveFormat {
  Format format;
  bool (*head)(const std::string& head);
  size_t head_bytes;     // the first bytes `head` looks at
  bool behind_programs;  // may be carried at the end of a program ("MZ")
  bool (*bid)(media::Medium& file, Unpacker* unpacker);
  bool (*late_bid)(media::Medium& file);  // null: none
  std::optional<Members> (*list)(media::Medium& file, std::string* why, Unpacker* unpacker);
  // Null: the format has no method of its own.
  std::optional<std::string> (*unpack)(media::Medium& file, const Member& m, uint64_t limit,
                                       Unpacker* unpacker);
};

// In the order they bid: each format's own signatures and headers first,
// then the archives the library reads (a RAR behind a program among
// them), and last a ZIP archive behind other bytes.
constexpr std::array kFormats{
    ArchiveFormat{Format::kZip, zip_head, 4, true,
                  [](media::Medium& f, Unpacker*) { return is_zip(f); }, is_zip_at_end,
                  [](media::Medium& f, std::string* why, Unpacker*) { return list_zip(f, why); },
                  nullptr},
    ArchiveFormat{Format::kArj, arj_head, 2, false,
                  [](media::Medium& f, Unpacker*) { return is_arj(f); }, nullptr,
                  [](media::Medium& f, std::string* why, Unpacker*) { return list_arj(f, why); },
                  [](media::Medium& f, const Member& m, uint64_t limit, Unpacker*) {
                    return arj_member_bytes(f, m, limit);
                  }},
    ArchiveFormat{Format::kLzh, lzh_head, 7, false,
                  [](media::Medium& f, Unpacker*) { return is_lzh(f); }, nullptr,
                  [](media::Medium& f, std::string* why, Unpacker* u) {
                    std::optional<Members> m = list_lzh(f, why);
                    if (m) library_lzh_heads(f, u, *m);
                    return m;
                  },
                  lzh_member_bytes},
    ArchiveFormat{Format::kZoo, zoo_head, 4, false,
                  [](media::Medium& f, Unpacker*) { return is_zoo(f); }, nullptr,
                  [](media::Medium& f, std::string* why, Unpacker*) { return list_zoo(f, why); },
                  nullptr},
    ArchiveFormat{Format::kArc, arc_head, 2, false,
                  [](media::Medium& f, Unpacker*) { return is_arc(f); }, nullptr,
                  [](media::Medium& f, std::string* why, Unpacker*) { return list_arc(f, why); },
                  nullptr},
    ArchiveFormat{Format::kLibrary, library_head, kLibraryHeadBytes, true, is_library_archive,
                  nullptr, list_library, library_member_bytes},
};

const ArchiveFormat* row_of(Format format) {
  for (const ArchiveFormat& f : kFormats)
    if (f.format == format) return &f;
  return nullptr;
}

// Stored data: the member's `packed` bytes as they are.
std::optional<std::string> stored_bytes(media::Medium& file, const Member& m, uint64_t limit) {
  std::string out(static_cast<size_t>(std::min<uint64_t>({limit, m.size, m.packed})), '\0');
  if (!out.empty() && !file.read(m.offset, out.data(), out.size())) return std::nullopt;
  return out;
}

}  // namespace

std::optional<Format> recognise(media::Medium& file, Unpacker* unpacker) {
  for (const ArchiveFormat& f : kFormats)
    if (f.bid(file, unpacker)) return f.format;
  for (const ArchiveFormat& f : kFormats)
    if (f.late_bid && f.late_bid(file)) return f.format;
  return std::nullopt;
}

size_t archive_head_bytes() {
  size_t most = 0;
  for (const ArchiveFormat& f : kFormats) most = std::max(most, f.head_bytes);
  return most;
}

bool may_look_further(const std::string& first) {
  return first.size() < archive_head_bytes() && may_begin_tar(first);
}

bool may_be_archive(const std::string& head, bool programs) {
  if (head.size() < 4) return false;
  const bool program = programs && head.compare(0, 2, "MZ") == 0;
  return std::any_of(kFormats.begin(), kFormats.end(), [&](const ArchiveFormat& f) {
    return f.head(head) || (program && f.behind_programs);
  });
}

std::optional<Members> list_members(Format format, media::Medium& file, std::string* why,
                                    Unpacker* unpacker) {
  const ArchiveFormat* f = row_of(format);
  if (!f) return std::nullopt;
  return f->list(file, why, unpacker);
}

std::optional<std::string> member_bytes(Format format, media::Medium& file, const Member& m,
                                        uint64_t limit, Unpacker* unpacker) {
  switch (m.packing) {
    case Packing::kNone:
      return std::nullopt;
    case Packing::kStored:
      return stored_bytes(file, m, limit);
    case Packing::kDeflate:
      return media::inflate_first(file, m.offset, m.packed, std::min(limit, m.size));
    case Packing::kLibrary:
    case Packing::kOwn: {
      const ArchiveFormat* f = row_of(format);
      if (!f || !f->unpack) return std::nullopt;
      return f->unpack(file, m, limit, unpacker);
    }
  }
  return std::nullopt;
}

}  // namespace disklore::archives
