#include "unpack_reader.h"

#include <archive_entry.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace disklore::unpack_helper {

namespace {

using archives::unpack::FrameIn;
using archives::unpack::FrameOut;
using archives::unpack::Kind;
using archives::unpack::kMostName;
using archives::unpack::kMostPiece;
namespace flag = archives::unpack::flag;

// The data read to take members' first bytes, beyond which the rest are
// listed without them (a solid archive decompresses everything before).
constexpr uint64_t kMostHeadData = uint64_t{256} << 20;
// A compressed tar decompressed beyond this many times its size, or
// beyond kMostStream, is no honest archive.
constexpr uint64_t kMostRatio = 1100;
constexpr uint64_t kMostStream = uint64_t{16} << 30;

la_ssize_t read_cb(struct archive*, void* data, const void** buffer) {
  auto* r = static_cast<Remote*>(data);
  if (r->lost) return -1;
  const uint64_t left = r->length - std::min(r->at, r->length);
  const auto n = static_cast<uint32_t>(std::min<uint64_t>(left, kMostPiece));
  if (n == 0) return 0;
  std::string body;
  if (!archives::unpack::write_all(r->out, FrameOut(Kind::kWant).u64(r->at).u32(n).done()) ||
      !archives::unpack::read_frame(r->in, &body)) {
    r->lost = true;
    return -1;
  }
  FrameIn f(body);
  const bool is_bytes = f.kind() == Kind::kBytes;
  const bool read = f.u8() == 1;
  const std::string_view bytes = f.rest();
  if (!is_bytes || !f.ok() || (read && bytes.size() != n)) {
    r->lost = true;
    return -1;
  }
  if (!read) return -1;
  r->block.assign(bytes.begin(), bytes.end());
  r->at += n;
  *buffer = r->block.data();
  return static_cast<la_ssize_t>(n);
}

la_int64_t seek_cb(struct archive*, void* data, la_int64_t offset, int whence) {
  auto* r = static_cast<Remote*>(data);
  const auto len = static_cast<int64_t>(r->length);
  const int64_t from = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<int64_t>(r->at)
                                            : len;
  // A skip an entry claims may be any size: held to the file before it is
  // added, so that it can never overflow.
  if (offset < -from) return ARCHIVE_FATAL;
  r->at = offset > len - from ? r->length : static_cast<uint64_t>(from + offset);
  return static_cast<la_int64_t>(r->at);
}

la_int64_t skip_cb(struct archive* a, void* data, la_int64_t n) {
  auto* r = static_cast<Remote*>(data);
  const auto from = static_cast<la_int64_t>(r->at);
  return seek_cb(a, data, n, SEEK_CUR) - from;
}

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

// The bytes decompressed so far are more than an honest archive holds.
bool overrun(struct archive* a, uint64_t length) {
  const auto out = static_cast<uint64_t>(std::max<la_int64_t>(0, archive_filter_bytes(a, 0)));
  return out > kMostStream || out / kMostRatio > length + kMostPiece;
}

// Up to `limit` bytes of the entry's data.
std::string read_head(struct archive* a, uint64_t limit) {
  std::string out;
  char buf[16384];
  while (out.size() < limit) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buf, limit - out.size()));
    const la_ssize_t n = archive_read_data(a, buf, want);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

bool is_diz(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return strcasecmp(name.c_str(), "FILE_ID.DIZ") == 0;
}

std::string library_error(struct archive* a) {
  const char* format = archive_format_name(a);
  const char* error = archive_error_string(a);
  return std::string(format ? format : "") + ": " + (error ? error : "");
}

}  // namespace

Status Reading::open(uint64_t length, Formats formats, std::string* why) {
  remote_ = std::make_unique<Remote>();
  remote_->in = in_;
  remote_->out = out_;
  remote_->length = length;
  reading_ = false;
  archive_.reset(archive_read_new());
  if (!archive_) {
    *why = "out of memory";
    return Status::kDamaged;
  }
  struct archive* a = archive_.get();
  if (formats == Formats::kLzh) {
    archive_read_support_format_lha(a);
  } else {
    add_own_formats(a);
  }
  archive_read_set_read_callback(a, read_cb);
  archive_read_set_seek_callback(a, seek_cb);
  archive_read_set_skip_callback(a, skip_cb);
  archive_read_set_callback_data(a, remote_.get());
  if (archive_read_open1(a) == ARCHIVE_OK) return Status::kOk;
  // No format bid for it (the library's "file format" error, EILSEQ on
  // this system), or one did and could not go on (out of memory).
  const bool none = archive_errno(a) == EILSEQ;
  *why = none ? "not an archive the library reads" : library_error(a);
  archive_.reset();
  return none ? Status::kNoArchive : Status::kDamaged;
}

Status Reading::list(uint64_t length, Formats formats, const ListWanted& wanted, std::string* why) {
  if (const Status s = open(length, formats, why); s != Status::kOk) return s;
  struct archive* a = archive_.get();
  uint64_t head_data = 0;
  uint32_t listed = 0;
  struct archive_entry* e = nullptr;
  for (uint32_t index = 0;; ++index) {
    // Not a header more than asked for: the way to the next one may be a
    // long one (a member of a terabyte of zeros).
    if (listed >= wanted.most_members) return Status::kMore;
    const int got = archive_read_next_header(a, &e);
    if (got == ARCHIVE_EOF) break;
    if (got != ARCHIVE_OK && got != ARCHIVE_WARN) {
      *why = library_error(a);
      return Status::kDamaged;
    }
    if (overrun(a, length)) {
      *why = "an archive that expands without end";
      return Status::kDamaged;
    }
    const mode_t type = archive_entry_filetype(e);
    if (type != AE_IFREG && type != AE_IFDIR) continue;
    ++listed;
    // The name in UTF-8 where the archive stores characters (the helper
    // runs in a UTF-8 locale, so the library converts every one it can);
    // the archive's own bytes where it stores bytes that are no UTF-8.
    uint8_t flags = 0;
    const char* utf8 = archive_entry_pathname_utf8(e);
    const char* raw = utf8 ? nullptr : archive_entry_pathname(e);
    const std::string name = utf8 ? utf8 : raw ? raw : "";
    if (utf8) flags |= flag::kUtf8Name;
    if (name.size() > kMostName) {
      *why = "a member's name too long";
      return Status::kDamaged;
    }
    const bool is_dir = type == AE_IFDIR;
    const bool encrypted = archive_entry_is_encrypted(e) != 0;
    const bool size_set = archive_entry_size_is_set(e) != 0;
    const uint64_t size = size_set ? static_cast<uint64_t>(archive_entry_size(e)) : 0;
    if (is_dir) flags |= flag::kDir;
    if (encrypted) flags |= flag::kEncrypted;
    if (size_set) flags |= flag::kSizeSet;
    std::string head;
    if (!is_dir && !encrypted && head_data < kMostHeadData) {
      head = read_head(
          a, std::min<uint64_t>(size, is_diz(name) ? wanted.diz_bytes : wanted.head_bytes));
      head_data += size;
    }
    const char* format = archive_format_name(a);
    const std::string method = std::string(format ? format : "").substr(0, 255);
    FrameOut out(Kind::kMember);
    out.u32(index).u8(flags).u64(size).u64(static_cast<uint64_t>(archive_entry_mtime(e)));
    out.u16(static_cast<uint16_t>(name.size())).bytes(name);
    out.u8(static_cast<uint8_t>(method.size())).bytes(method);
    out.u32(static_cast<uint32_t>(head.size())).bytes(head);
    if (remote_->lost || !archives::unpack::write_all(out_, out.done())) {
      remote_->lost = true;
      return Status::kDamaged;
    }
  }
  return Status::kOk;
}

Status Reading::skip_to(uint32_t index, std::string* why) {
  struct archive* a = archive_.get();
  struct archive_entry* e = nullptr;
  for (uint32_t i = 0;; ++i) {
    const int got = archive_read_next_header(a, &e);
    if (got != ARCHIVE_OK && got != ARCHIVE_WARN) {
      *why = got == ARCHIVE_EOF ? "no such member" : library_error(a);
      return Status::kDamaged;
    }
    if (overrun(a, remote_->length)) {
      *why = "an archive that expands without end";
      return Status::kDamaged;
    }
    if (i == index) break;
  }
  reading_ = true;
  index_ = index;
  place_ = 0;
  size_ =
      archive_entry_size_is_set(e) ? std::optional<uint64_t>(archive_entry_size(e)) : std::nullopt;
  return Status::kOk;
}

Status Reading::read(uint64_t length, Formats formats, bool afresh, uint32_t index, uint64_t offset,
                     uint64_t count, std::string* why) {
  if (afresh || !archive_ || !reading_ || index != index_ || offset < place_ ||
      length != remote_->length) {
    if (const Status s = open(length, formats, why); s != Status::kOk) return s;
    if (const Status s = skip_to(index, why); s != Status::kOk) {
      reading_ = false;
      return s;
    }
  }
  struct archive* a = archive_.get();
  std::vector<char> buf(kMostPiece);
  // Up to `offset`, then the bytes asked for, each piece as it comes.
  for (uint64_t sent = 0; sent < count;) {
    const bool skipping = place_ < offset;
    const uint64_t want = skipping ? offset - place_ : count - sent;
    const la_ssize_t n =
        archive_read_data(a, buf.data(), static_cast<size_t>(std::min<uint64_t>(want, buf.size())));
    if (n < 0 || overrun(a, length)) {
      reading_ = false;
      *why = n < 0 ? library_error(a) : "an archive that expands without end";
      return Status::kDamaged;
    }
    if (n == 0) return Status::kOk;
    place_ += static_cast<uint64_t>(n);
    if (skipping) continue;
    sent += static_cast<uint64_t>(n);
    if (!archives::unpack::write_all(
            out_, FrameOut(Kind::kData).bytes({buf.data(), static_cast<size_t>(n)}).done())) {
      remote_->lost = true;
      return Status::kDamaged;
    }
  }
  // At the member's end the library checks its data once asked past it.
  if (size_ && place_ == *size_) {
    char past = 0;
    if (archive_read_data(a, &past, 1) != 0) {
      reading_ = false;
      *why = "the member's data is damaged";
      return Status::kDamaged;
    }
  }
  return Status::kOk;
}

}  // namespace disklore::unpack_helper
