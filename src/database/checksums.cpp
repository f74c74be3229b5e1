#include "database/checksums.h"

namespace disklore {

const Sums* SumTable::file(const FileRec& r) const {
  auto it = files_.find(&r);
  return it == files_.end() ? nullptr : &it->second;
}

void SumTable::set_file(const FileRec& r, const Sums& s) {
  if (!s.any()) {
    files_.erase(&r);
    return;
  }
  files_[&r] = s;
}

void SumTable::drop_file(const FileRec& r) {
  files_.erase(&r);
}

const DiskImages& SumTable::images(const DiskRec& d) const {
  static const DiskImages kNone;
  auto it = disks_.find(&d);
  return it == disks_.end() ? kNone : it->second;
}

void SumTable::set_images(const DiskRec& d, DiskImages images) {
  if (images.empty()) {
    disks_.erase(&d);
    return;
  }
  disks_[&d] = std::move(images);
}

void SumTable::drop_disk(const DiskRec& d) {
  disks_.erase(&d);
}

void SumTable::clear() {
  files_.clear();
  disks_.clear();
}

}  // namespace disklore
