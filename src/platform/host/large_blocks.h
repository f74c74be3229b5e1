#pragma once
// Large blocks in the kernel's huge pages (2 MB), where it gives them: a
// load of a large catalogue touches every byte of its records' block, and
// one page fault for 2 MB costs a small part of the 512 it takes in pages
// of 4 KB, each zeroed and counted by the kernel on its own.

#include <cstddef>

#include "platform/core_meter.h"

namespace disklore {

class HugePageBlocks : public LargeBlocks {
 public:
  char* take(size_t n, size_t* size) override;
  void give(char* block, size_t size) override;
};

}  // namespace disklore
