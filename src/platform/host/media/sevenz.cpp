#include "platform/host/media/sevenz.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/host/media/archive_set.h"
#include "platform/host/media/stream_medium.h"

namespace disklore::media {

namespace {

constexpr uint8_t kSignature[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
constexpr uint64_t kLeastDiskBytes = uint64_t{160} * 1024;
// What one request to the helper asks for.
constexpr uint64_t kPieceBytes = uint64_t{1} << 20;
// The largest member read.
constexpr uint64_t kMostMemberBytes = uint64_t{8} << 30;

std::unique_ptr<Medium> refuse(const char* reason, std::string* why) {
  if (why) *why = reason;
  return nullptr;
}

// A member's bytes, front to back, as the helper hands them over.
class MemberStream : public ByteStream {
 public:
  MemberStream(std::shared_ptr<Medium> file, std::shared_ptr<ArchiveLibrary> library,
               uint32_t index)
      : file_(std::move(file)), library_(std::move(library)), index_(index) {}

  Next next(uint8_t* out, size_t n, size_t* made) override {
    *made = 0;
    while (*made < n) {
      if (held_at_ == held_.size()) {
        const std::optional<std::string> got =
            library_->read(*file_, index_, offset_, std::max<uint64_t>(kPieceBytes, n - *made));
        if (!got) return Next::kBroken;
        if (got->empty()) return Next::kEnd;
        held_ = *got;
        held_at_ = 0;
        offset_ += held_.size();
      }
      const size_t k = std::min(n - *made, held_.size() - held_at_);
      std::memcpy(out + *made, held_.data() + held_at_, k);
      held_at_ += k;
      *made += k;
    }
    return Next::kMore;
  }

 private:
  std::shared_ptr<Medium> file_;
  std::shared_ptr<ArchiveLibrary> library_;
  uint32_t index_;
  uint64_t offset_ = 0;
  std::string held_;
  size_t held_at_ = 0;
};

class SevenZipFiles : public ArchiveFiles {
 public:
  SevenZipFiles(std::shared_ptr<Medium> file, std::shared_ptr<ArchiveLibrary> library,
                std::vector<ArchiveLibrary::Entry> entries)
      : file_(std::move(file)), library_(std::move(library)), entries_(std::move(entries)) {
    for (const ArchiveLibrary::Entry& e : entries_) {
      paths_.push_back(e.path);
      sizes_.push_back(e.readable ? e.size : 0);
    }
  }
  const std::vector<std::string>& paths() const override { return paths_; }
  const std::vector<uint64_t>& sizes() const { return sizes_; }

  std::unique_ptr<Medium> open(size_t k) override {
    if (k >= entries_.size() || !entries_[k].readable || entries_[k].size > kMostMemberBytes)
      return nullptr;
    return make_stream_medium(std::make_unique<MemberStream>(file_, library_, entries_[k].index),
                              entries_[k].size);
  }

 private:
  std::shared_ptr<Medium> file_;
  std::shared_ptr<ArchiveLibrary> library_;
  std::vector<ArchiveLibrary::Entry> entries_;
  std::vector<std::string> paths_;
  std::vector<uint64_t> sizes_;
};

// The image among the members: the one file, or the largest disk-sized.
std::optional<size_t> pick_image(const std::vector<uint64_t>& sizes, std::string* why) {
  std::vector<size_t> files;
  for (size_t k = 0; k < sizes.size(); ++k)
    if (sizes[k] > 0) files.push_back(k);
  if (files.size() == 1) return files[0];
  std::optional<size_t> best;
  for (const size_t k : files)
    if (sizes[k] >= kLeastDiskBytes && (!best || sizes[k] > sizes[*best])) best = k;
  if (!best && why)
    *why = files.empty() ? "a 7z file with no disk image in it"
                         : "a 7z file of several files, none of them a disk image";
  return best;
}

}  // namespace

bool is_7z(Medium& file) {
  uint8_t head[sizeof kSignature];
  return file.read(0, head, sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0;
}

std::unique_ptr<Medium> open_7z(std::unique_ptr<Medium> file,
                                const std::shared_ptr<ArchiveLibrary>& library, Beside* next,
                                std::string* why) {
  if (!library) return refuse("a 7z file, and no archive helper to read it", why);
  std::optional<std::vector<ArchiveLibrary::Entry>> entries = library->list(*file, why);
  if (!entries) return nullptr;
  std::shared_ptr<Medium> shared(std::move(file));
  auto members = std::make_shared<SevenZipFiles>(shared, library, std::move(*entries));
  if (std::unique_ptr<Medium> sheet = open_sheet_member(members, members->sizes(), next))
    return sheet;
  const std::optional<size_t> k = pick_image(members->sizes(), why);
  if (!k) return nullptr;
  std::unique_ptr<Medium> image = members->open(*k);
  if (!image) return refuse("an encrypted or damaged 7z member", why);
  return image;
}

}  // namespace disklore::media
