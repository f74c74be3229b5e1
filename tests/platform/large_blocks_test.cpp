// The host's large blocks: whole huge pages, aligned to one, every byte
// writable, given back whole.

#include "platform/host/large_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace disklore {
namespace {

TEST(HugePageBlocks, ABlockIsWholeAlignedHugePages) {
  HugePageBlocks blocks;
  for (size_t n : {size_t{1} << 20, (size_t{3} << 20) + 1}) {
    size_t size = 0;
    char* block = blocks.take(n, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(size, n);
    EXPECT_EQ(size % (size_t{2} << 20), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (uintptr_t{2} << 20), 0u);
    std::memset(block, 0x5A, size);
    EXPECT_EQ(block[size - 1], 0x5A);
    blocks.give(block, size);
  }
}

}  // namespace
}  // namespace disklore
