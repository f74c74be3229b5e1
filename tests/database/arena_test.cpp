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

// Blocks from the heap, each one's bytes counted while it is out.
class CountedBlocks : public LargeBlocks {
 public:
  char* take(size_t n, size_t* size) override {
    ++taken;
    out += n;
    *size = n;
    return new char[n];
  }
  void give(char* block, size_t size) override {
    ++given;
    out -= size;
    delete[] block;
  }
  int taken = 0, given = 0;
  size_t out = 0;
};

// A large load's pieces come from the one block the budget gives, then
// from chunks once it is full; the block goes back with the last piece,
// however long after the handle.
TEST(Arena, ALargeLoadIsCarvedFromOneBlockThatGoesWithItsLastPiece) {
  CountedBlocks blocks;
  CoreMeter core;
  core.set_large_blocks(&blocks);
  std::vector<Owned<FileRec>> files;
  {
    Arena::Handle arena(core);
    arena.get()->expect(size_t{2} << 19);  // less than a whole block
    EXPECT_EQ(blocks.taken, 0);
    arena.get()->expect((size_t{3} << 20) - 1);  // a whole block and some
    ASSERT_EQ(blocks.taken, 1);
    EXPECT_EQ(blocks.out, size_t{2} << 20);  // the whole blocks alone
    arena.get()->expect(size_t{8} << 20);    // one block an arena
    EXPECT_EQ(blocks.taken, 1);
    for (size_t i = 0; i < 40000; ++i) {  // more than the block holds
      files.push_back(make_owned_in<FileRec>(arena.get(), core, sizeof(FileRec)));
      files.back()->size = static_cast<uint32_t>(i);
    }
  }
  for (size_t i = 0; i < files.size(); ++i) ASSERT_EQ(files[i]->size, i);
  // The block's pieces are one after another from its start.
  const auto* first = reinterpret_cast<const char*>(files[0].get());
  const auto* second = reinterpret_cast<const char*>(files[1].get());
  EXPECT_EQ(static_cast<size_t>(second - first), kChargeHeader<FileRec> + sizeof(FileRec));
  files.erase(files.begin(), files.end() - 1);
  EXPECT_EQ(blocks.given, 0);  // one piece still holds the arena
  files.clear();
  EXPECT_EQ(blocks.given, 1);
  EXPECT_EQ(blocks.out, 0u);
  EXPECT_EQ(core.used(), 0u);
}

// A budget without large blocks: the arena's chunks alone.
TEST(Arena, WithoutLargeBlocksTheChunksAlone) {
  CoreMeter core;
  std::vector<Text> texts;
  {
    Arena::Handle arena(core);
    arena.get()->expect(size_t{4} << 20);
    for (int i = 0; i < 20000; ++i) texts.push_back(make_text_in(arena.get(), core, "some text"));
  }
  for (const Text& t : texts) ASSERT_EQ(*t, "some text");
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
