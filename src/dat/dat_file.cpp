#include "dat/dat_file.h"

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "dat/cmp_text.h"
#include "dat/dat_builder.h"
#include "dat/xml_dat.h"
#include "dat/xml_pieces.h"
#include "platform/byte_order.h"
#include "platform/host/media/deflate_stream.h"
#include "platform/host/media/stream_medium.h"
#include "platform/host/media/zip_directory.h"

namespace disklore::dat {

namespace {

constexpr size_t kPiece = size_t{64} << 10;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kEncrypted = 0x0001;
constexpr uint64_t kMostMembers = 4096;
constexpr const char* kDamaged = "a damaged or cut ZIP file";

// The text of a DAT as it comes: its form is told by its first byte that
// is not blank (after a UTF-8 byte order mark): "<" is the XML form.
class Feeder {
  static bool bom_byte(char c) {
    const auto b = static_cast<uint8_t>(c);
    return b == 0xEF || b == 0xBB || b == 0xBF;
  }

 public:
  explicit Feeder(Dat& dat) : builder_(dat), text_(builder_), xml_(builder_) {}

  bool feed(const char* data, size_t n, std::string* why) {
    total_ += n;
    if (total_ > kMostDatBytes) {
      *why = "larger than " + std::to_string(kMostDatBytes >> 20) + " MB of text";
      return false;
    }
    if (form_ == Form::kUnknown) {
      size_t i = 0;
      while (i < n && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n' ||
                       bom_byte(data[i])))
        ++i;
      if (i == n) {
        head_.append(data, n);
        return true;
      }
      form_ = data[i] == '<' ? Form::kXml : Form::kText;
      if (form_ == Form::kXml && !xml_.start(why)) {
        line_known_ = false;
        return false;
      }
      // The text form's reader takes no byte order mark: blanks in its place.
      if (form_ == Form::kText)
        for (char& c : head_)
          if (bom_byte(c)) c = ' ';
      if (!head_.empty() && !give(head_.data(), head_.size(), why)) return false;
      head_.clear();
      if (form_ == Form::kText && i > 0) {
        std::string start(data, i);
        for (char& c : start)
          if (bom_byte(c)) c = ' ';
        if (!give(start.data(), start.size(), why)) return false;
        data += i;
        n -= i;
      }
    }
    return give(data, n, why);
  }

  bool finish(std::string* why) {
    if (form_ == Form::kUnknown) {
      line_known_ = false;
      *why = "holds no DAT: it is empty";
      return false;
    }
    return form_ == Form::kXml ? xml_.finish(why) : text_.finish(why);
  }

  // Where the reading stopped; 0 when no line is to be named.
  uint64_t line() const {
    if (!line_known_) return 0;
    if (form_ == Form::kXml) return xml_.line();
    return form_ == Form::kText ? text_.line() : 0;
  }

 private:
  enum class Form { kUnknown, kXml, kText };
  bool give(const char* data, size_t n, std::string* why) {
    return form_ == Form::kXml ? xml_.feed(data, n, why) : text_.feed(data, n, why);
  }
  DatBuilder builder_;
  CmpTextReader text_;
  XmlDatReader xml_;
  Form form_ = Form::kUnknown;
  std::string head_;  // blanks before the first byte that tells the form
  uint64_t total_ = 0;
  bool line_known_ = true;
};

// Reads `length` bytes of `file` from `at` into the feeder.
bool feed_stored(media::Medium& file, uint64_t at, uint64_t length, Feeder& feeder,
                 std::string* why, bool* read_fault) {
  std::vector<char> buffer(kPiece);
  while (length > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, kPiece));
    if (!file.read(at, buffer.data(), n)) {
      *read_fault = true;
      *why = "cannot be read in full";
      return false;
    }
    if (!feeder.feed(buffer.data(), n, why)) return false;
    at += n;
    length -= n;
  }
  return true;
}

// Inflates the ZIP member's raw deflate stream into the feeder as it
// comes, piece by piece; its CRC-32 (checked by the stream at its end) and
// its length are the directory's.
bool feed_deflated(media::Medium& file, uint64_t at, const media::ZipEntry& e, Feeder& feeder,
                   std::string* why, bool* zip_fault) {
  // The stream reads `file` only while it is fed here: it owns nothing.
  const std::shared_ptr<media::Medium> in(std::shared_ptr<media::Medium>{}, &file);
  const std::unique_ptr<media::ByteStream> stream =
      media::make_deflate_stream(in, at, e.compressed, e.crc);
  std::vector<uint8_t> out(kPiece);
  uint64_t made = 0;
  media::ByteStream::Next next = media::ByteStream::Next::kMore;
  while (next == media::ByteStream::Next::kMore) {
    size_t n = 0;
    next = stream->next(out.data(), out.size(), &n);
    if (next == media::ByteStream::Next::kBroken) break;
    made += n;
    if (n > 0 && !feeder.feed(reinterpret_cast<const char*>(out.data()), n, why)) return false;
  }
  if (next == media::ByteStream::Next::kEnd && made == e.uncompressed) return true;
  *zip_fault = true;
  *why = "its DAT is damaged or cut short in the ZIP file";
  return false;
}

bool ends_with_folded(const std::string& name, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[name.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

// The DAT of a ZIP file: its one member that is no folder, or among
// several its one ".dat" or ".xml".
const media::ZipEntry* pick_dat(const std::vector<media::ZipEntry>& entries, std::string* why) {
  std::vector<const media::ZipEntry*> files, dats;
  for (const media::ZipEntry& e : entries) {
    if (e.directory) continue;
    files.push_back(&e);
    if (ends_with_folded(e.name, ".dat") || ends_with_folded(e.name, ".xml")) dats.push_back(&e);
  }
  if (files.size() == 1) return files[0];
  if (dats.size() == 1) return dats[0];
  *why = files.empty() ? "a ZIP file with no DAT in it"
                       : "a ZIP file of several files, not one of them alone a .dat or .xml";
  return nullptr;
}

std::string where(const std::string& path, const std::string& member, uint64_t line) {
  std::string w = path;
  if (!member.empty()) w += " (" + member + ")";
  if (line > 0) w += " line " + std::to_string(line);
  return w;
}

bool read_zip(media::Medium& file, const std::string& path, Feeder& feeder, std::string* why) {
  std::string reason;
  // A DAT's archive holds a note or two beside it, not thousands of files.
  media::ZipRules rules;
  rules.most_entries = kMostMembers;
  rules.refuse_more = true;
  media::ZipFault fault{};
  const std::optional<media::ZipDirectory> directory =
      media::read_zip_directory(file, rules, &fault);
  if (!directory) {
    *why = path + ": " +
           (fault == media::ZipFault::kSplit ? "a ZIP file split into several parts" : kDamaged);
    return false;
  }
  const media::ZipEntry* e = pick_dat(directory->entries, &reason);
  if (!e) {
    *why = path + ": " + reason;
    return false;
  }
  const std::optional<uint64_t> at = media::zip_data_offset(file, *e);
  if (!at || (e->flags & kEncrypted) || (e->method != kStored && e->method != kDeflated) ||
      (e->method == kStored && (e->compressed != e->uncompressed)) ||
      e->compressed > file.length() - *at) {
    *why = path + ": " + e->name.substr(0, 60) +
           ((e->flags & kEncrypted) ? " is encrypted" : " cannot be read from the ZIP file");
    return false;
  }
  bool outside = false;  // a fault of the archive or of the file, not of the DAT
  const bool ok = e->method == kStored
                      ? feed_stored(file, *at, e->compressed, feeder, &reason, &outside)
                      : feed_deflated(file, *at, *e, feeder, &reason, &outside);
  if (ok && feeder.finish(&reason)) return true;
  *why = where(path, e->name.substr(0, 60), outside ? 0 : feeder.line()) + ": " + reason;
  return false;
}

bool is_zip(media::Medium& file) {
  uint8_t head[4];
  return file.length() >= sizeof head && file.read(0, head, sizeof head) &&
         get_le32(head) == kLocalSignature;
}

// Whether the first byte that is not blank (nor a byte order mark) is "<".
bool begins_as_xml(media::Medium& file) {
  char head[256];
  const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof head, file.length()));
  if (!file.read(0, head, n)) return false;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<uint8_t>(head[i]);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xEF || c == 0xBB || c == 0xBF)
      continue;
    return c == '<';
  }
  return false;
}

}  // namespace

bool read_dat(media::Medium& file, const std::string& path, Dat& dat, std::string* why) {
  dat = Dat{};
  dat.path = path;
  bool ok = false;
  {
    Feeder feeder(dat);
    if (is_zip(file)) {
      ok = read_zip(file, path, feeder, why);
    } else if (file.length() >= kLeastCutDat && begins_as_xml(file) &&
               read_xml_in_pieces(file, dat, std::max(1u, std::thread::hardware_concurrency()))) {
      ok = true;
    } else {
      dat = Dat{};
      std::string reason;
      bool outside = false;
      ok = feed_stored(file, 0, file.length(), feeder, &reason, &outside) && feeder.finish(&reason);
      if (!ok) *why = where(path, {}, outside ? 0 : feeder.line()) + ": " + reason;
    }
  }
  if (ok && dat.entries.empty()) {
    ok = false;
    *why = path + ": holds no entry with checksums";
  }
  if (!ok) {
    dat = Dat{};
    return false;
  }
  dat.path = path;
  if (dat.name.empty()) dat.name = path;
  return true;
}

bool read_dat_bytes(const std::string& bytes, const std::string& path, Dat& dat, std::string* why) {
  std::unique_ptr<media::Medium> m = media::make_memory_medium(bytes);
  return read_dat(*m, path, dat, why);
}

}  // namespace disklore::dat
