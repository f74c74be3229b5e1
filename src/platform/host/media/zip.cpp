#include "platform/host/media/zip.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/media/archive_set.h"
#include "platform/host/media/deflate_stream.h"
#include "platform/host/media/stream_medium.h"
#include "platform/host/media/zip_directory.h"

namespace disklore::media {

namespace {

constexpr uint32_t kLocalSignature = 0x04034B50;
// The smallest diskette: a member this large is taken for the image.
constexpr uint64_t kLeastDiskBytes = uint64_t{160} * 1024;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kEncrypted = 0x0001;
constexpr uint16_t kStronglyEncrypted = 0x0040;

constexpr const char* kDamaged = "a damaged or cut ZIP file";

std::unique_ptr<Medium> refuse(const char* reason, std::string* why) {
  if (why) *why = reason;
  return nullptr;
}

// The member that is the disk image: the one member that is neither a
// directory nor empty, or among several the largest that is disk-sized.
const ZipEntry* pick_image(const std::vector<ZipEntry>& entries, std::string* why) {
  std::vector<const ZipEntry*> files;
  for (const ZipEntry& e : entries)
    if (!e.directory && e.uncompressed > 0) files.push_back(&e);
  if (files.size() == 1) return files[0];
  const ZipEntry* best = nullptr;
  for (const ZipEntry* e : files)
    if (e->uncompressed >= kLeastDiskBytes && (!best || e->uncompressed > best->uncompressed))
      best = e;
  if (!best && why)
    *why = files.empty() ? "a ZIP file with no disk image in it"
                         : "a ZIP file of several files, none of them a disk image";
  return best;
}

// A stored member is read in place, a slice of the archive.
std::unique_ptr<Medium> open_stored(std::shared_ptr<Medium> file, const ZipEntry& e, uint64_t at,
                                    std::string* why) {
  if (e.compressed != e.uncompressed || e.compressed > file->length() - at)
    return refuse(kDamaged, why);
  return make_slice(std::move(file), at, e.compressed);
}

std::unique_ptr<Medium> open_deflated(Medium& file, const ZipEntry& e, uint64_t at,
                                      const InflateLimits& limits, std::string* why) {
  Inflated inflated = inflate_medium(file, at, e.compressed, Wrapper::kRaw, limits, e.uncompressed);
  // The directory's length and CRC-32 check what the stream gave.
  if (inflated.end == InflateEnd::kComplete &&
      (inflated.image->length() != e.uncompressed || inflated.crc != e.crc))
    inflated.end = InflateEnd::kDamaged;
  return inflated_image(std::move(inflated), kDamaged, why);
}

// The members of a ZIP as a sheet among them opens them: stored ones in
// place, deflated ones unpacked as they are read.
class ZipFiles : public ArchiveFiles {
 public:
  ZipFiles(std::shared_ptr<Medium> file, const std::vector<ZipEntry>& entries,
           const InflateLimits& limits)
      : file_(std::move(file)), limits_(limits) {
    for (const ZipEntry& e : entries) {
      if (e.directory || e.uncompressed == 0) continue;
      // Names as the sheet's are read: UTF-8 where the archive gives it.
      std::string path = e.unicode_name.empty() ? e.name : e.unicode_name;
      for (char& c : path)
        if (c == '\\') c = '/';
      paths_.push_back(std::move(path));
      entries_.push_back(e);
    }
  }

  const std::vector<std::string>& paths() const override { return paths_; }
  std::vector<uint64_t> sizes() const {
    std::vector<uint64_t> out;
    for (const ZipEntry& e : entries_) out.push_back(e.uncompressed);
    return out;
  }

  std::unique_ptr<Medium> open(size_t k) override {
    if (k >= entries_.size()) return nullptr;
    const ZipEntry& e = entries_[k];
    if (e.flags & (kEncrypted | kStronglyEncrypted)) return nullptr;
    const auto at = zip_data_offset(*file_, e);
    if (!at) return nullptr;
    if (e.method == kStored) {
      if (e.compressed != e.uncompressed || e.compressed > file_->length() - *at) return nullptr;
      return make_slice(file_, *at, e.compressed);
    }
    // No more than honest deflate data expands to, nor than the largest
    // image decompressed.
    if (e.method != kDeflated || e.uncompressed > limits_.max_output ||
        e.uncompressed / limits_.max_ratio > e.compressed)
      return nullptr;
    return make_stream_medium(make_deflate_stream(file_, *at, e.compressed, e.crc), e.uncompressed,
                              StreamLimits{.min_free = limits_.min_free});
  }

 private:
  std::shared_ptr<Medium> file_;
  InflateLimits limits_;
  std::vector<std::string> paths_;
  std::vector<ZipEntry> entries_;
};

// The one image among the members.
std::unique_ptr<Medium> open_image(std::shared_ptr<Medium> file,
                                   const std::vector<ZipEntry>& entries,
                                   const InflateLimits& limits, std::string* why) {
  const ZipEntry* e = pick_image(entries, why);
  if (!e) return nullptr;
  if (e->flags & (kEncrypted | kStronglyEncrypted)) return refuse("an encrypted ZIP member", why);
  if (e->method != kStored && e->method != kDeflated)
    return refuse("a ZIP member compressed in a way this program cannot read", why);
  const auto at = zip_data_offset(*file, *e);
  if (!at) return refuse(kDamaged, why);
  if (e->method == kStored) return open_stored(std::move(file), *e, *at, why);
  if (e->uncompressed > limits.max_output)
    return refuse("a compressed image too large to decompress", why);
  return open_deflated(*file, *e, *at, limits, why);
}

}  // namespace

bool is_zip(Medium& file) {
  uint8_t head[4];
  if (!file.read(0, head, sizeof head)) return false;
  const uint32_t signature = get_le32(head);
  return signature == kLocalSignature || signature == 0x06054B50;  // or an empty archive
}

std::unique_ptr<Medium> open_zip(std::unique_ptr<Medium> file, std::string* why) {
  return open_zip(std::move(file), why, InflateLimits{});
}

std::unique_ptr<Medium> open_zip(std::unique_ptr<Medium> file, std::string* why,
                                 const InflateLimits& limits) {
  if (!file) return refuse(kDamaged, why);
  const auto entries = read_zip_directory(*file, why);
  if (!entries) return nullptr;
  return open_image(std::move(file), *entries, limits, why);
}

std::unique_ptr<Medium> open_zip_in(std::unique_ptr<Medium> file, Beside* next, std::string* why) {
  if (!file) return refuse(kDamaged, why);
  const auto entries = read_zip_directory(*file, why);
  if (!entries) return nullptr;
  std::shared_ptr<Medium> shared(std::move(file));
  auto members = std::make_shared<ZipFiles>(shared, *entries, InflateLimits{});
  if (std::unique_ptr<Medium> sheet = open_sheet_member(members, members->sizes(), next))
    return sheet;
  return open_image(std::move(shared), *entries, InflateLimits{}, why);
}

}  // namespace disklore::media
