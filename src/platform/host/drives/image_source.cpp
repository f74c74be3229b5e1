// The medium in an image file or device of the drive map, whatever it
// holds, decided anew at every call: an ISO 9660 image (known by its
// volume descriptors, whatever its name) is read as a CD-ROM, anything
// else as a FAT disk. So a swap list may mix diskette and CD images.

#include "platform/host/drives/image_source.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/host/fat/fat_source.h"
#include "platform/host/iso/iso_source.h"
#include "platform/host/media/beside.h"
#include "platform/host/media/chd.h"
#include "platform/host/media/cue.h"
#include "platform/host/media/file_medium.h"

namespace disklore {

namespace {

// A medium's bytes from its start as a stream, for their checksums. A
// read the medium cannot honour ends the stream short.
class MediumStream : public Stream {
 public:
  explicit MediumStream(std::shared_ptr<media::Medium> m) : m_(std::move(m)) {}
  size_t read(void* buffer, size_t n) override {
    const uint64_t left = m_->length() - at_;
    if (n > left) n = static_cast<size_t>(left);
    if (n == 0 || !m_->read(at_, buffer, n)) return 0;
    at_ += n;
    return n;
  }
  size_t write(const void*, size_t) override { return 0; }
  bool flush() override { return false; }
  bool close() override { return true; }

 private:
  std::shared_ptr<media::Medium> m_;
  uint64_t at_ = 0;
};

ImageFile image_file(std::string name, std::shared_ptr<media::Medium> m) {
  const uint64_t size = m->length();
  ImageFile f;
  f.name = std::move(name);
  f.size = size;
  f.open = [m = std::move(m)]() -> std::unique_ptr<Stream> {
    return std::make_unique<MediumStream>(m);
  };
  return f;
}

// The name a file of `path` goes by, with ":N" for partition N.
std::string image_name(std::string_view name, int partition) {
  std::string n(name);
  if (partition > 0) {
    n.push_back(':');
    n.append(std::to_string(partition));
  }
  return n;
}

// The name of the image inside a container: the container's own name
// without its last extension (GAME.IMG.GZ holds GAME.IMG).
std::string inner_name(std::string_view outer) {
  const size_t dot = outer.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? outer : outer.substr(0, dot));
}

// A CUE sheet and each BIN it names, found beside it; none when `file` is
// no sheet. A BIN that is not there is left out.
std::vector<ImageFile> cue_set(const std::string& path, std::shared_ptr<media::Medium> file) {
  std::vector<ImageFile> out;
  if (!media::is_cue(*file) || file->length() > media::kMaxSheetBytes) return out;
  std::string text(static_cast<size_t>(file->length()), '\0');
  if (!file->read(0, text.data(), text.size())) return out;
  const media::CueSheet sheet = media::parse_cue(text);
  const media::Beside at = media::beside_of(path);
  out.push_back(image_file(at.own_name, std::move(file)));
  for (const std::string& bin : sheet.files) {
    std::shared_ptr<media::Medium> m = media::open_beside(at, bin);
    if (m) out.push_back(image_file(std::string(media::base_name(bin)), std::move(m)));
  }
  return out;
}

class ImageSource : public ForwardingSource {
 public:
  ImageSource(const std::shared_ptr<media::DiskOpener>& disk, int partition)
      : disk_(disk), iso_(disk), fat_(make_fat_source(disk, partition)), partition_(partition) {}

  // The image file as it lies, and the image inside when a container
  // wraps it (then a CHD's header SHA-1); a CUE sheet with its BINs. A
  // device is no image file.
  std::vector<ImageFile> image_files() override {
    const std::string& path = disk_->path();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    std::shared_ptr<media::Medium> file = media::open_file_medium(path, media::Access::kRead);
    if (!file) return {};
    if (std::vector<ImageFile> set = cue_set(path, file); !set.empty()) return set;
    const std::string name(media::base_name(path));
    std::vector<ImageFile> out;
    std::shared_ptr<media::Medium> inner = disk_->open();
    if (inner && disk_->containers() > 0) {
      out.push_back(image_file(image_name(inner_name(name), partition_), std::move(inner)));
      out.back().shares_medium = true;
    }
    // A CHD names itself in its header, as the collectors' lists of CHDs
    // name it: that SHA-1 alone, with the length of the disk it holds.
    std::optional<media::ChdIdentity> chd = media::chd_identity(*file);
    out.push_back(image_file(image_name(name, partition_), std::move(file)));
    if (chd) {
      ImageFile stated;
      stated.name = image_name(name, partition_);
      stated.size = chd->length;
      stated.stated.sha1 = chd->sha1;
      stated.stated.known = Sums::kSha1;
      out.push_back(std::move(stated));
    }
    return out;
  }

  std::optional<std::string> host_path(std::string_view) override { return std::nullopt; }
  bool is_disk() override { return iso_.holds_iso() || fat_->is_disk(); }
  std::string describe() const override { return fat_->describe(); }
  std::string why_no_disk() override {
    (void)is_disk();  // the opener says why only once it has looked
    return disk_->why();
  }
  void release() override {
    iso_.release();
    fat_->release();
  }

 protected:
  DiskSource& medium() override {
    return iso_.holds_iso() ? static_cast<DiskSource&>(iso_) : *fat_;
  }

 private:
  std::shared_ptr<media::DiskOpener> disk_;
  iso::IsoSource iso_;
  std::unique_ptr<DiskSource> fat_;
  int partition_;
};

}  // namespace

std::unique_ptr<DiskSource> make_image_source(const std::string& path) {
  return make_image_source(std::make_shared<media::DiskOpener>(path), 0);
}

std::unique_ptr<DiskSource> make_image_source(const std::shared_ptr<media::DiskOpener>& disk,
                                              int partition) {
  return std::make_unique<ImageSource>(disk, partition);
}

}  // namespace disklore
