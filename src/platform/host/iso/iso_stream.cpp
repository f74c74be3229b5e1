#include "platform/host/iso/iso_stream.h"

#include <algorithm>

namespace disklore::iso {

FileStream::FileStream(std::shared_ptr<const Image> image, const std::vector<Extent>& data)
    : image_(std::move(image)) {
  for (Extent e : data) {
    // Whatever lies past the end of the image is not there to read: the
    // file ends where its data does.
    if (e.offset >= image_->length()) break;
    const uint64_t room = image_->length() - e.offset;
    const bool short_piece = e.bytes > room;
    e.bytes = std::min(e.bytes, room);
    if (e.bytes) pieces_.push_back(e);
    if (short_piece) break;
  }
}

size_t FileStream::read(void* buffer, size_t n) {
  if (!image_) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < n && piece_ < pieces_.size()) {
    const Extent& e = pieces_[piece_];
    const size_t take = static_cast<size_t>(std::min<uint64_t>(e.bytes - within_, n - done));
    if (!image_->read(e.offset + within_, out + done, take)) break;
    done += take;
    within_ += take;
    if (within_ == e.bytes) {
      ++piece_;
      within_ = 0;
    }
  }
  return done;
}

bool FileStream::close() {
  image_.reset();
  return true;
}

}  // namespace disklore::iso
