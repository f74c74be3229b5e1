#include "database/arena.h"

namespace disklore {

void* Arena::take_new(size_t n) {
  if (n > kChunk / 4) {  // a large piece gets storage of its own
    large_.push_back(std::make_unique_for_overwrite<char[]>(n));
    return large_.back().get();
  }
  chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunk));
  used_ = n;
  return chunks_.back().get();
}

void Arena::give_back() {
  if (--holders_ == 0) delete this;
}

}  // namespace disklore
