#include "platform/host/archives/library.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstring>
#include <memory>

#include "platform/host/archives/le_bytes.h"

namespace disklore::archives {

namespace {

constexpr size_t kBlock = size_t{64} << 10;
constexpr size_t kHeadBytes = 512;
constexpr size_t kDizBytes = size_t{64} << 10;
// The data read to take members' first bytes, beyond which the rest are
// listed without them (a solid archive decompresses everything before).
constexpr uint64_t kMostHeadData = uint64_t{256} << 20;
// A compressed tar decompressed beyond this many times its size, or
// beyond kMostStream, is no honest archive.
constexpr uint64_t kMostRatio = 1100;
constexpr uint64_t kMostStream = uint64_t{16} << 30;

// The library reads the `length` bytes of `file` from `base` on: all of
// it, or one LZH member, which is followed by an end mark (a 0 byte: the
// library looks one byte past a member's data before it ends it).
struct Reader {
  explicit Reader(media::Medium& f) : file(&f), base(0), length(f.length()) {}
  Reader(media::Medium& f, uint64_t from, uint64_t to)
      : file(&f),
        base(std::min(from, f.length())),
        length(std::max(std::min(to, f.length()), base) - base),
        end_mark(true) {}
  media::Medium* file;
  uint64_t base, length;
  bool end_mark = false;
  uint64_t at = 0;
  std::vector<uint8_t> block = std::vector<uint8_t>(kBlock);
};

la_ssize_t read_cb(struct archive*, void* data, const void** buffer) {
  auto* r = static_cast<Reader*>(data);
  const uint64_t left = r->length - std::min(r->at, r->length);
  const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kBlock));
  if (n == 0 && r->end_mark && r->at == r->length) {
    r->block[0] = 0;
    r->at++;
    *buffer = r->block.data();
    return 1;
  }
  if (n == 0) return 0;
  if (!r->file->read(r->base + r->at, r->block.data(), n)) return -1;
  r->at += n;
  *buffer = r->block.data();
  return static_cast<la_ssize_t>(n);
}

la_int64_t seek_cb(struct archive*, void* data, la_int64_t offset, int whence) {
  auto* r = static_cast<Reader*>(data);
  const auto len = static_cast<int64_t>(r->length + (r->end_mark ? 1 : 0));
  const int64_t from = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<int64_t>(r->at)
                                            : len;
  // A skip an entry claims may be any size: held to the file before it is
  // added, so that it can never overflow.
  if (offset < -from || offset > len - from) {
    if (offset < -from) return ARCHIVE_FATAL;
    r->at = static_cast<uint64_t>(len);
    return static_cast<la_int64_t>(r->at);
  }
  const int64_t to = from + offset;
  r->at = static_cast<uint64_t>(std::min(to, len));
  return static_cast<la_int64_t>(r->at);
}

la_int64_t skip_cb(struct archive* a, void* data, la_int64_t n) {
  auto* r = static_cast<Reader*>(data);
  const la_int64_t from = static_cast<la_int64_t>(r->at);
  return seek_cb(a, data, n, SEEK_CUR) - from;
}

struct Closer {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<struct archive, Closer>;

void add_own_formats(struct archive* a) {
  archive_read_support_format_7zip(a);
  archive_read_support_format_rar(a);
  archive_read_support_format_rar5(a);
  archive_read_support_format_cab(a);
  archive_read_support_format_tar(a);
  archive_read_support_filter_gzip(a);
  archive_read_support_filter_bzip2(a);
  archive_read_support_filter_xz(a);
  archive_read_support_filter_lzma(a);
  archive_read_support_filter_zstd(a);
  archive_read_support_filter_compress(a);
  archive_read_support_filter_lzip(a);
}

enum class Formats : uint8_t { kOwn, kLzh };

Archive open(Reader* r, Formats formats = Formats::kOwn) {
  Archive a(archive_read_new());
  if (!a) return a;
  if (formats == Formats::kLzh) {
    archive_read_support_format_lha(a.get());
  } else {
    add_own_formats(a.get());
  }
  archive_read_set_read_callback(a.get(), read_cb);
  archive_read_set_seek_callback(a.get(), seek_cb);
  archive_read_set_skip_callback(a.get(), skip_cb);
  archive_read_set_callback_data(a.get(), r);
  if (archive_read_open1(a.get()) != ARCHIVE_OK) a.reset();
  return a;
}

// The bytes decompressed so far are more than an honest archive holds.
bool overrun(struct archive* a, uint64_t length) {
  const auto out = static_cast<uint64_t>(std::max<la_int64_t>(0, archive_filter_bytes(a, 0)));
  return out > kMostStream || out / kMostRatio > length + kBlock;
}

// Up to `limit` bytes of the entry's data; `*broken` when the library
// found the data damaged.
std::string read_data(struct archive* a, uint64_t limit, bool* broken = nullptr) {
  std::string out;
  std::vector<char> buf(kBlock);
  while (out.size() < limit) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size(), limit - out.size()));
    const la_ssize_t n = archive_read_data(a, buf.data(), want);
    if (n < 0 && broken) *broken = true;
    if (n <= 0) break;
    out.append(buf.data(), static_cast<size_t>(n));
  }
  return out;
}

bool is_diz(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return strcasecmp(name.c_str(), "FILE_ID.DIZ") == 0;
}

bool magic(const std::vector<uint8_t>& h, const char* m, size_t n, size_t at = 0) {
  return h.size() >= at + n && std::memcmp(&h[at], m, n) == 0;
}

}  // namespace

bool is_library_archive(media::Medium& file) {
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
  if (!compressed) return false;
  // A compressed file is an archive when a tar header comes out of it.
  Reader r(file);
  Archive a = open(&r);
  struct archive_entry* e = nullptr;
  return a && archive_read_next_header(a.get(), &e) == ARCHIVE_OK && archive_format(a.get()) != 0;
}

std::optional<Members> list_library(media::Medium& file, std::string* why) {
  auto fail = [&](const std::string& what) -> std::optional<Members> {
    if (why) *why = what;
    return std::nullopt;
  };
  Reader r(file);
  Archive a = open(&r);
  if (!a) return fail("not an archive the library reads");
  Members out;
  uint64_t head_data = 0;
  struct archive_entry* e = nullptr;
  for (uint32_t index = 0;; ++index) {
    const int got = archive_read_next_header(a.get(), &e);
    if (got == ARCHIVE_EOF) break;
    if (got != ARCHIVE_OK && got != ARCHIVE_WARN)
      return fail(std::string(archive_format_name(a.get()) ? archive_format_name(a.get()) : "") +
                  ": " + (archive_error_string(a.get()) ? archive_error_string(a.get()) : ""));
    if (overrun(a.get(), file.length())) return fail("an archive that expands without end");
    const mode_t type = archive_entry_filetype(e);
    if (type != AE_IFREG && type != AE_IFDIR) continue;
    if (out.size() >= kMostMembers) return fail("too many members");
    Member m;
    const char* utf8 = archive_entry_pathname_utf8(e);
    const char* raw = archive_entry_pathname(e);
    m.path = utf8 ? cp437_from_utf8(utf8) : raw ? raw : "";
    m.is_dir = type == AE_IFDIR;
    m.size = archive_entry_size_is_set(e) ? static_cast<uint64_t>(archive_entry_size(e)) : 0;
    dos_date_time(archive_entry_mtime(e), &m.date, &m.time);
    m.encrypted = archive_entry_is_encrypted(e);
    m.method = archive_format_name(a.get()) ? archive_format_name(a.get()) : "";
    m.packing = m.encrypted || m.is_dir ? Packing::kNone : Packing::kLibrary;
    m.index = index;
    if (m.packing == Packing::kLibrary && head_data < kMostHeadData) {
      m.head =
          read_data(a.get(), std::min<uint64_t>(m.size, is_diz(m.path) ? kDizBytes : kHeadBytes));
      head_data += m.size;
    }
    out.push_back(std::move(m));
  }
  return out;
}

std::optional<std::string> library_member_bytes(media::Medium& file, uint32_t index,
                                                uint64_t limit) {
  Reader r(file);
  Archive a = open(&r);
  struct archive_entry* e = nullptr;
  for (uint32_t i = 0; a; ++i) {
    const int got = archive_read_next_header(a.get(), &e);
    if (got != ARCHIVE_OK && got != ARCHIVE_WARN) return std::nullopt;
    if (overrun(a.get(), file.length())) return std::nullopt;
    if (i == index) return read_data(a.get(), limit);
  }
  return std::nullopt;
}

std::optional<std::string> library_lzh_bytes(media::Medium& file, uint64_t header, uint64_t end,
                                             uint64_t limit) {
  Reader r(file, header, end);
  Archive a = open(&r, Formats::kLzh);
  struct archive_entry* e = nullptr;
  if (!a || archive_read_next_header(a.get(), &e) != ARCHIVE_OK) return std::nullopt;
  bool broken = false;
  std::string out = read_data(a.get(), limit, &broken);
  // The library checks the CRC once asked past the last byte.
  char past = 0;
  if (archive_entry_size_is_set(e) && out.size() == static_cast<uint64_t>(archive_entry_size(e)))
    broken = broken || archive_read_data(a.get(), &past, 1) != 0;
  if (broken) return std::nullopt;
  return out;
}

}  // namespace disklore::archives
