#include "platform/host/media/disk_opener.h"

#include "platform/host/media/file_medium.h"
#include "platform/host/media/kryoflux.h"
#include "platform/host/media/unpack.h"

namespace disklore::media {

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The status of a regular file, or of a folder for a path ending in '/'.
bool stat_of(const std::string& path, struct stat* st) {
  if (::stat(path.c_str(), st) != 0) return false;
  return !path.empty() && path.back() == '/' ? S_ISDIR(st->st_mode) : S_ISREG(st->st_mode);
}

}  // namespace

bool DiskOpener::beside_unchanged() const {
  for (size_t k = 0; k < beside_.size(); ++k) {
    struct stat st;
    if (!stat_of(beside_[k], &st) || !same_file(st, beside_seen_[k])) return false;
  }
  return true;
}

std::unique_ptr<Medium> DiskOpener::open_file(Access access) const {
  return open_file_ ? open_file_(path_, access) : open_file_medium(path_, access);
}

std::shared_ptr<Medium> DiskOpener::open() {
  struct stat st;
  const bool there = ::stat(path_.c_str(), &st) == 0;
  // A folder that was a dump and has not changed since is the disk kept.
  if (there && S_ISDIR(st.st_mode) && kept_ && same_file(st, seen_) && beside_unchanged())
    return disk_;
  // A folder of stream files is one diskette, opened by its first file.
  const bool dump = there && S_ISDIR(st.st_mode) && is_kryoflux_folder(path_);
  const bool regular = (there && S_ISREG(st.st_mode)) || dump;
  if (regular && kept_ && same_file(st, seen_) && beside_unchanged()) return disk_;
  kept_ = false;
  disk_.reset();
  why_.clear();
  std::string first;
  if (dump) {
    const std::vector<std::string> names = stream_files_in(path_);
    if (names.empty()) return nullptr;
    first = names.front();
  }
  std::unique_ptr<Medium> file =
      dump ? (open_file_ ? open_file_(path_ + "/" + first, Access::kRead)
                         : open_file_medium(path_ + "/" + first, Access::kRead))
           : open_file(Access::kRead);
  if (!file) return nullptr;
  Beside at = dump ? Beside{path_, first, nullptr, nullptr} : beside_of(path_);
  at.opened = std::make_shared<std::vector<std::string>>();
  Unpacked u = unpack(std::move(file), &at, help_);
  why_ = std::move(u.why);
  containers_ = u.containers;
  if (regular) {
    seen_ = st;
    kept_ = true;
    disk_ = u.disk;
    beside_ = std::move(*at.opened);
    beside_seen_.assign(beside_.size(), {});
    for (size_t k = 0; k < beside_.size(); ++k)
      if (!stat_of(beside_[k], &beside_seen_[k])) kept_ = false;
  }
  return u.disk;
}

void DiskOpener::release() {
  kept_ = false;
  disk_.reset();
}

std::shared_ptr<Medium> DiskOpener::open_for_writing() {
  if (!open() || containers_ != 0) return nullptr;
  return open_file(Access::kWrite);
}

}  // namespace disklore::media
