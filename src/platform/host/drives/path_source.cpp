#include "platform/host/drives/path_source.h"

#include <sys/stat.h>

#include "platform/host/media/kryoflux.h"

namespace disklore {

PathSource::PathSource(std::string path, std::optional<std::string> label, ImageOpener open_image,
                       LabelRule rule, int partition)
    : path_(std::move(path)),
      fixed_label_(rule == LabelRule::kFixed && label ? std::optional(given_label(*label))
                                                      : std::nullopt),
      folder_(path_, rule == LabelRule::kOwn ? std::move(label) : std::nullopt),
      open_image_(std::move(open_image)),
      partition_(partition) {}

PathSource::PathSource(std::string path, ImageOpener open_image, AutoLabel auto_label,
                       int partition)
    : PathSource(std::move(path), std::nullopt, std::move(open_image), LabelRule::kOwn, partition) {
  auto_ = std::move(auto_label);
}

DiskSource& PathSource::medium() {
  struct stat st;
  // A missing path goes to the folder side, which answers as an empty drive.
  // A folder of stream files is a diskette's dump, not a folder drive.
  if (stat(path_.c_str(), &st) != 0 || !open_image_ || (S_ISDIR(st.st_mode) && !is_dump(st)))
    return folder_;
  if (!image_) image_ = open_image_(path_);
  if (!image_) return folder_;
  return *image_;
}

bool PathSource::is_dump(const struct stat& st) {
  // Looked at again only when the folder changed (a file added or taken).
  if (!dump_known_ || st.st_ino != dump_seen_.st_ino || st.st_dev != dump_seen_.st_dev ||
      st.st_mtim.tv_sec != dump_seen_.st_mtim.tv_sec ||
      st.st_mtim.tv_nsec != dump_seen_.st_mtim.tv_nsec) {
    is_dump_ = media::is_kryoflux_folder(path_);
    dump_seen_ = st;
    dump_known_ = true;
  }
  return is_dump_;
}

bool PathSource::missing() const {
  struct stat st;
  return stat(path_.c_str(), &st) != 0;
}

bool PathSource::is_disk() {
  return !missing() && medium().is_disk();
}

// A fixed label is the answer of a disk that is there: an image that is no
// disk, or nothing at the path, has none.
std::optional<std::string> PathSource::label() {
  if (auto_.labels) {
    if (!is_disk()) {
      auto_.labels->forget(auto_.index);
      return std::nullopt;
    }
    return auto_.labels->answer(auto_.index, medium().label());
  }
  if (!fixed_label_) return medium().label();
  return is_disk() ? fixed_label_ : std::nullopt;
}

bool PathSource::create_label(std::string_view name11, const DateTime& now) {
  return !fixed_label_ && medium().create_label(name11, now);
}

bool PathSource::rename_label(std::string_view old11, std::string_view new11, const DateTime& now) {
  if (fixed_label_) return false;
  if (auto_.labels) {
    // A disk answering with the label made from its file name is renamed
    // on the disk itself: its own label, or a new one where it has none.
    const std::optional<std::string> own = medium().label();
    if (own != old11)
      return own ? medium().rename_label(*own, new11, now) : medium().create_label(new11, now);
  }
  return medium().rename_label(old11, new11, now);
}

std::string PathSource::file_name() const {
  size_t slash = path_.find_last_of('/');
  // A flux dump's stream file goes by its dump's folder.
  std::string name =
      slash == std::string::npos || slash + 1 == path_.size() ? path_ : media::dump_name(path_);
  return partition_ == 0 ? name : name + ":" + std::to_string(partition_);
}

std::string PathSource::describe() const {
  // A missing image or device is no disk in the drive: the title must not
  // name one.
  return missing() ? "empty" : file_name();
}

}  // namespace disklore
