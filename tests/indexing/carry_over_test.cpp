// Comments and categories carried from a disk's old files to its re-read
// ones, on tables built by hand: places that differ only a little, and
// names that repeat on either side.

#include "indexing/carry_over.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_platform.h"

namespace disklore::test {
namespace {

struct Place {
  const char* name;
  const char* ext;
  uint16_t subdir;      // index into dirnames
  const char* comment;  // null: none
  const char* category;
};

class CarryOver : public ::testing::Test {
 protected:
  void SetUp() override {
    t.make_tables();
    Database& db = t.ctx.db;
    for (const char* name : {"OLD", "OTHER", "NEW"}) {
      auto d = make_owned<DiskRec>(t.core);
      d->set_name(pad_name(name));
      db.disktab[db.nv++] = std::move(d);
    }
    // The same paths on the old and the new disk, and one of another disk.
    for (uint16_t disk : {kOld, kNew}) {
      for (const char* path : {"\\GAMES", "\\GAMES\\OLD", "\\GAMESOLD"}) {
        db.dirdisk[db.ns] = disk;
        db.dirnames[db.ns++] = make_text(t.core, path);
      }
    }
  }

  // Subdirectory k (1 to 3) of the old or the new disk; 0 is "Root".
  static uint16_t dir(uint16_t disk, uint16_t k) {
    return k == 0 ? 0 : static_cast<uint16_t>(disk == kOld ? k : k + 3);
  }

  void add(uint16_t disk, const Place& p) {
    Database& db = t.ctx.db;
    auto f = make_owned<FileRec>(t.core);
    f->set_name(p.name);
    f->set_ext(p.ext);
    f->disk = disk;
    f->subdir = dir(disk, p.subdir);
    if (p.comment) f->comment = make_text(t.core, p.comment);
    if (p.category) f->category = make_text(t.core, p.category);
    db.fileorder[db.nf] = db.nf;
    db.filetab[db.nf++] = std::move(f);
  }

  static std::string text(const Text& t) { return t ? t->str() : "(none)"; }

  static constexpr uint16_t kOld = 0, kOther = 1, kNew = 2;
  TestPlatform t;
};

TEST_F(CarryOver, EachNewFileTakesTheTextsOfItsPlace) {
  const std::vector<Place> old_files = {
      {"LETTER", "TXT", 0, "root letter", "MAIL"},
      {"LETTER", "TXT", 1, "games letter", nullptr},
      {"LETTER", "TXT", 2, nullptr, "DEEP"},
      {"LETTER", "TXT", 3, "no backslash", "FLAT"},
      {"LETTE", "RTX", 0, "name and extension split elsewhere", nullptr},
      {"README", "", 0, "no extension", "DOCS"},
      {"PLAIN", "DAT", 0, nullptr, nullptr},
  };
  for (const Place& p : old_files) add(kOld, p);
  add(kOther, {"README", "", 0, "another disk's", "OTHER"});
  add(kOld, {"GONE", "TXT", 0, "not on the new disk", nullptr});
  const uint16_t first_new = t.ctx.db.nf;
  const std::vector<Place> new_files = {
      {"README", "TXT", 0, nullptr, nullptr},         // the extension differs
      {"README", "", 0, "no extension", "DOCS"},      //
      {"LETTER", "TXT", 3, "no backslash", "FLAT"},   //
      {"LETTER", "TXT", 2, nullptr, "DEEP"},          //
      {"LETTER", "TXT", 1, "games letter", nullptr},  //
      {"LETTER", "TXT", 0, "root letter", "MAIL"},    //
      {"LETTERS", "TXT", 0, nullptr, nullptr},        // the name differs
      {"LETTE", "RTX", 0, "name and extension split elsewhere", nullptr},
      {"PLAIN", "DAT", 0, nullptr, nullptr},
      {"NEW", "TXT", 1, nullptr, nullptr},
  };
  for (const Place& p : new_files) add(kNew, {p.name, p.ext, p.subdir, nullptr, nullptr});

  ASSERT_TRUE(carry_over(t.ctx, kOld, first_new));
  const Database& db = t.ctx.db;
  for (size_t i = 0; i < new_files.size(); ++i) {
    const Place& want = new_files[i];
    const FileRec& got = db.file(static_cast<uint16_t>(first_new + i));
    SCOPED_TRACE(std::string(want.name) + "." + want.ext + " in " + db.dirnames[got.subdir]->str());
    EXPECT_EQ(text(got.comment), want.comment ? want.comment : "(none)");
    EXPECT_EQ(text(got.category), want.category ? want.category : "(none)");
  }
  EXPECT_EQ(text(db.file(0).comment), "root letter") << "the old files keep their own";
}

// Two old files in one place (a damaged catalogue, or names that fold
// together) hand their texts over in number order, each field on its own:
// the later one's comment wins, the earlier one's category stays when the
// later has none. Every new file of that place gets them.
TEST_F(CarryOver, RepeatedNamesTakeTheLastTextOfEachKind) {
  add(kOld, {"TWIN", "TXT", 1, "first", "FIRST"});
  add(kOld, {"TWIN", "TXT", 1, "second", nullptr});
  add(kOld, {"TWIN", "TXT", 1, nullptr, nullptr});
  const uint16_t first_new = t.ctx.db.nf;
  for (int i = 0; i < 3; ++i) add(kNew, {"TWIN", "TXT", 1, nullptr, nullptr});
  add(kNew, {"TWIN", "TXT", 0, nullptr, nullptr});

  ASSERT_TRUE(carry_over(t.ctx, kOld, first_new));
  const Database& db = t.ctx.db;
  for (uint16_t g = first_new; g < first_new + 3; ++g) {
    EXPECT_EQ(text(db.file(g).comment), "second") << g;
    EXPECT_EQ(text(db.file(g).category), "FIRST") << g;
  }
  EXPECT_EQ(text(db.file(static_cast<uint16_t>(first_new + 3)).comment), "(none)");
}

// Core for one copy only: the first new file of the place has its comment,
// the second none, and the failure is reported.
TEST_F(CarryOver, OutOfCoreStopsAtTheFirstCopyThatFails) {
  const std::string big(400, 'c');
  add(kOld, {"TWIN", "TXT", 0, big.c_str(), nullptr});
  const uint16_t first_new = t.ctx.db.nf;
  add(kNew, {"TWIN", "TXT", 0, nullptr, nullptr});
  add(kNew, {"TWIN", "TXT", 0, nullptr, nullptr});
  t.core.set_budget(t.core.used() + big.size() + 1);

  EXPECT_FALSE(carry_over(t.ctx, kOld, first_new));
  const Database& db = t.ctx.db;
  EXPECT_EQ(text(db.file(first_new).comment), big);
  EXPECT_EQ(text(db.file(static_cast<uint16_t>(first_new + 1)).comment), "(none)");
}

}  // namespace
}  // namespace disklore::test
