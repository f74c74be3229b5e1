// Records and texts carved from an arena: each stays whole however the
// others and the arena's handle go, and the last one gone takes the arena
// with it (the leak checker of the test build sees an arena left behind).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/owned.h"
#include "database/records.h"

namespace disklore {
namespace {

TEST(Arena, PiecesOutliveTheHandleAndEachOther) {
  CoreMeter core;
  std::vector<Text> texts;
  std::vector<Owned<FileRec>> files;
  {
    Arena::Handle arena(core);
    for (int i = 0; i < 5000; ++i) {
      texts.push_back(make_text_in(arena.get(), core, "text " + std::to_string(i)));
      files.push_back(make_owned_in<FileRec>(arena.get(), core, sizeof(FileRec)));
      files.back()->size = i;
    }
    // A piece larger than the arena's chunks keeps its bytes too.
    texts.push_back(make_text_in(arena.get(), core, std::string(100000, 'x')));
  }
  EXPECT_EQ(
      core.used(), 5000 * sizeof(FileRec) + [&] {
        size_t n = 0;
        for (const Text& t : texts) n += t->size() + 1;
        return n;
      }());
  // Every other one goes first; the rest are untouched.
  for (size_t i = 0; i < 5000; i += 2) {
    texts[i].reset();
    files[i].reset();
  }
  for (size_t i = 1; i < 5000; i += 2) {
    EXPECT_EQ(*texts[i], "text " + std::to_string(i));
    EXPECT_EQ(files[i]->size, static_cast<int32_t>(i));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(files[i].get()) % alignof(FileRec), 0u);
  }
  EXPECT_EQ(texts.back()->size(), 100000u);
  texts.clear();
  files.clear();
  EXPECT_EQ(core.used(), 0u);
}

TEST(Arena, NoArenaMeansAnAllocationOfItsOwn) {
  CoreMeter core(10);
  Text a = make_text_in(nullptr, core, "ABCD");
  ASSERT_TRUE(a);
  EXPECT_EQ(core.used(), 5u);
  EXPECT_FALSE(make_text_in(nullptr, core, "TOO LONG"));  // the budget has 5 left
  a.reset();
  EXPECT_EQ(core.used(), 0u);
}

}  // namespace
}  // namespace disklore
