#pragma once
// The bytes of a catalogue file as the writer writes them, and the same
// bytes patched, for the tests of the loader and of the readers above it.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "storage/write_database.h"
#include "support/memory_files.h"
#include "support/test_platform.h"

namespace disklore::test {

// The catalogue `build` makes in tables of `maxfiles` files, written.
inline std::string written(const std::function<void(Context&)>& build, uint16_t maxfiles = 3000) {
  TestPlatform t;
  t.make_tables(maxfiles);
  build(t.ctx);
  MemoryFiles files;
  {
    auto out = files.open("X", OpenMode::kWriteBinary);
    EXPECT_TRUE(write_database(t.ctx.db, *out));
  }
  return *files.get("X");
}

// `f` with `bytes` written over it at `offset`.
inline std::string patched(std::string f, size_t offset, std::string_view bytes) {
  f.replace(offset, bytes.size(), bytes);
  return f;
}

}  // namespace disklore::test
