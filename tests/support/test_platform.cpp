#include "support/test_platform.h"

#include <gtest/gtest.h>

#include "platform/list_search.h"

namespace disklore::test {

std::unique_ptr<DirSearch> EmptyDrives::find_first(std::string_view, uint8_t) {
  return std::make_unique<ListSearch>();
}

void TestPlatform::make_tables(uint16_t maxfiles, uint16_t maxdisks, uint16_t maxsubdirs) {
  ctx.settings.maxfiles = maxfiles;
  ctx.settings.maxdisks = maxdisks;
  ctx.settings.maxsubdirs = maxsubdirs;
  ASSERT_TRUE(create_tables(ctx.db, core, maxfiles, maxdisks, maxsubdirs));
}

}  // namespace disklore::test
