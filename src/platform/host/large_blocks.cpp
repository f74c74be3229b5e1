#include "platform/host/large_blocks.h"

#include <sys/mman.h>

#include <cstdlib>

namespace disklore {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

// The block is the request rounded up to whole huge pages (the arena asks
// for whole ones) and aligned to one, so that the kernel can map each with
// a single entry; the advice is only advice, and without huge pages the
// block is ordinary storage.
char* HugePageBlocks::take(size_t n, size_t* size) {
  const size_t bytes = (n + kHugePage - 1) / kHugePage * kHugePage;
  void* block = nullptr;
  if (posix_memalign(&block, kHugePage, bytes) != 0) return nullptr;
#if defined(MADV_HUGEPAGE)
  madvise(block, bytes, MADV_HUGEPAGE);
#endif
  *size = bytes;
  return static_cast<char*>(block);
}

void HugePageBlocks::give(char* block, size_t /*size*/) {
  std::free(block);
}

}  // namespace disklore
