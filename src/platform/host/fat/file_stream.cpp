#include "platform/host/fat/file_stream.h"

#include <algorithm>

namespace disklore::fat {

FileStream::FileStream(std::shared_ptr<Volume> v, uint32_t first_cluster, uint32_t size)
    : volume_(std::move(v)) {
  const uint32_t cb = volume_->geometry().cluster_bytes;
  // No more clusters than the size needs: a chain longer than its file is
  // not followed to its end.
  const uint64_t needed = (static_cast<uint64_t>(size) + cb - 1) / cb;
  clusters_ = volume_->chain(first_cluster, needed);
  length_ = std::min<uint64_t>(size, static_cast<uint64_t>(clusters_.size()) * cb);
}

size_t FileStream::read(void* buffer, size_t n) {
  if (!volume_) return 0;
  const Geometry& g = volume_->geometry();
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < n && pos_ < length_) {
    const size_t index = static_cast<size_t>(pos_ / g.cluster_bytes);
    const uint32_t within = static_cast<uint32_t>(pos_ % g.cluster_bytes);
    // Consecutive clusters are read together.
    size_t run = 1;
    while (index + run < clusters_.size() && clusters_[index + run] == clusters_[index] + run)
      ++run;
    const uint64_t avail =
        std::min<uint64_t>(run * uint64_t{g.cluster_bytes} - within, length_ - pos_);
    const size_t take = static_cast<size_t>(std::min<uint64_t>(avail, n - done));
    if (!volume_->read(g.cluster_offset(clusters_[index]) + within, out + done, take)) break;
    done += take;
    pos_ += take;
  }
  return done;
}

bool FileStream::close() {
  volume_.reset();
  return true;
}

}  // namespace disklore::fat
