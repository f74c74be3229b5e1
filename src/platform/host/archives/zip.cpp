#include "platform/host/archives/zip.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "platform/host/archives/header_read.h"
#include "platform/host/media/zip_directory.h"

namespace disklore::archives {

namespace {

constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kEntrySignature = 0x02014B50;
constexpr uint64_t kLocalBytes = 30;

// An archive's directory is read where it ends at the end records, after
// any program in front; more members than are listed refuse it, and only
// the end record's disk numbers say it is split.
constexpr media::ZipRules kRules{.before_end_records = true,
                                 .most_entries = kMostMembers,
                                 .refuse_more = true,
                                 .strict_zip64 = false};

const char* fault_text(media::ZipFault fault) {
  switch (fault) {
    case media::ZipFault::kNoEndRecord:
      return "no end record";
    case media::ZipFault::kSplit:
      return "split over several disks";
    case media::ZipFault::kZip64Nowhere:
      return "a ZIP64 locator that leads nowhere";
    case media::ZipFault::kLargerThanFile:
      return "a directory larger than the file";
    case media::ZipFault::kTooManyEntries:
      return "too many members";
    case media::ZipFault::kTooShort:
      return "a directory too short for its entries";
    case media::ZipFault::kOffsetPastPlace:
      return "a directory offset past its place";
    case media::ZipFault::kUnreadable:
      return "a directory that cannot be read";
    case media::ZipFault::kDamagedEntry:
      return "a damaged directory entry";
    case media::ZipFault::kEntryPastEnd:
      return "a directory entry past the directory's end";
    case media::ZipFault::kZip64FieldMissing:
      return "a ZIP64 field missing";
  }
  return "a damaged directory";
}

std::string method_name(uint16_t method) {
  switch (method) {
    case 0:
      return "stored";
    case 8:
      return "deflate";
    default:
      return "method " + std::to_string(method);
  }
}

// The member the entry `e` describes; `shift` is where the archive begins
// in the file (after a self-extractor).
const char* read_member(media::Medium& file, const media::ZipEntry& e, uint64_t shift, Member* m) {
  // A name is UTF-8 where the entry says so (flag bit 11, or a Unicode
  // path extra field), else code page 437 as it stands.
  const std::string* utf8 = (e.flags & 0x0800)        ? &e.name
                            : !e.unicode_name.empty() ? &e.unicode_name
                                                      : nullptr;
  m->path = utf8 ? cp437_from_utf8(*utf8) : e.name;
  if (utf8 && m->path != *utf8) m->stored_path = *utf8;
  m->time = e.time;
  m->date = e.date;
  m->packed = e.compressed;
  m->size = e.uncompressed;
  m->is_dir = (!m->path.empty() && (m->path.back() == '/' || m->path.back() == '\\')) ||
              (e.attributes & 0x10);
  m->encrypted = e.flags & 0x0041;
  m->method = method_name(e.method);
  if (m->is_dir) return nullptr;
  // The data follows the local header, whose own lengths may differ.
  std::vector<uint8_t> l;
  if (e.local_header > UINT64_MAX - shift ||
      !read_at(file, e.local_header + shift, l, kLocalBytes) ||
      get_le32(l.data()) != kLocalSignature)
    return "a member whose local header is not there";
  m->offset = e.local_header + shift + kLocalBytes + get_le16(&l[26]) + get_le16(&l[28]);
  if (m->offset > file.length() || file.length() - m->offset < m->packed)
    return "a member whose data runs past the end";
  if (!m->encrypted && (e.method == 0 || e.method == 8))
    m->packing = e.method == 0 ? Packing::kStored : Packing::kDeflate;
  return nullptr;
}

}  // namespace

bool zip_head(const std::string& head) {
  if (head.size() < 4) return false;
  const uint32_t sig = get_le32(reinterpret_cast<const uint8_t*>(head.data()));
  return sig == kLocalSignature || sig == kEndSignature;
}

bool is_zip(media::Medium& file) {
  std::vector<uint8_t> head;
  if (!read_at(file, 0, head, 4)) return false;
  const uint32_t sig = get_le32(head.data());
  if (sig == kLocalSignature || sig == kEndSignature) return true;
  return head[0] == 'M' && head[1] == 'Z' && is_zip_at_end(file);
}

bool is_zip_at_end(media::Medium& file) {
  media::ZipFault fault{};
  const auto d = media::find_zip_directory(file, kRules, &fault);
  std::vector<uint8_t> first;
  return d && d->entries > 0 && read_at(file, d->end - d->bytes, first, 4) &&
         get_le32(first.data()) == kEntrySignature;
}

std::optional<Members> list_zip(media::Medium& file, std::string* why) {
  auto fail = [&](const std::string& what) -> std::optional<Members> {
    if (why) *why = "ZIP: " + what;
    return std::nullopt;
  };
  media::ZipFault fault{};
  const std::optional<media::ZipDirectory> d = media::read_zip_directory(file, kRules, &fault);
  if (!d) return fail(fault_text(fault));
  Members out;
  out.reserve(d->entries.size());
  for (const media::ZipEntry& e : d->entries) {
    Member m;
    if (const char* bad = read_member(file, e, d->shift, &m)) return fail(bad);
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace disklore::archives
