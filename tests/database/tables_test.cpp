#include <gtest/gtest.h>

#include "database/database.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

TEST(Records, NamesAreStoredAsThePartsOfTheFixedFields) {
  DiskRec d;
  d.set_name(pad_name("WORK"));
  EXPECT_EQ(d.name11(), "WORK       ");
  EXPECT_EQ(d.name[11], '\0');

  FileRec f;
  f.set_name("README");
  EXPECT_EQ(f.name_sv(), "README");
  EXPECT_EQ(f.ext_sv(), "");
  f.set_name("LONGFILENAME");  // never more than the field holds
  EXPECT_EQ(f.name_sv(), "LONGFILE");
  EXPECT_EQ(f.name[8], '\0');
}

TEST(Tables, CreatedEmptyWithRoot) {
  TestPlatform t;
  t.make_tables(10, 3, 5);
  const Database& db = t.ctx.db;
  EXPECT_EQ(db.nv, 0);
  EXPECT_EQ(db.nf, 0);
  EXPECT_EQ(db.ns, 1);
  EXPECT_EQ(*db.dirnames[0], "Root");
  EXPECT_EQ(db.dirdisk[0], 0);
  EXPECT_EQ(db.filetab.size(), 10u);
  EXPECT_EQ(db.fileorder.size(), 10u);
  EXPECT_EQ(db.disktab.size(), 3u);
  EXPECT_EQ(db.dirnames.size(), 5u);
  std::string why;
  EXPECT_TRUE(check_invariants(db, &why)) << why;
}

TEST(Tables, CreationFailsCleanlyWithoutCore) {
  TestPlatform t;
  t.core.set_budget(100);
  EXPECT_FALSE(create_tables(t.ctx.db, t.core, 3000, 300, 600));
  EXPECT_FALSE(t.ctx.db.has_tables());
  EXPECT_EQ(t.core.used(), 0u);
}

// One disk with a subdirectory and two files, one of them commented.
void fill(TestPlatform& t) {
  Database& db = t.ctx.db;
  db.disktab[0] = make_owned<DiskRec>(t.core);
  db.disk(0).set_name("WORK       ");
  db.nv = 1;
  db.dirnames[1] = make_text(t.core, "\\GAMES");
  db.dirdisk[1] = 0;
  db.ns = 2;
  for (uint16_t i = 0; i < 2; ++i) {
    db.filetab[i] = make_owned<FileRec>(t.core);
    db.file(i).subdir = i;
    db.fileorder[i] = static_cast<uint16_t>(1 - i);
  }
  db.file(1).comment = make_text(t.core, "a game");
  db.nf = 2;
}

TEST(Freeall, ReleasesEverythingAndSaysSo) {
  TestPlatform t;
  t.make_tables();
  size_t empty = t.core.used();
  fill(t);
  std::string why;
  ASSERT_TRUE(check_invariants(t.ctx.db, &why)) << why;
  t.ctx.db.modified = true;
  freeall(t.ctx.db, t.console);
  EXPECT_EQ(t.out(), "Freeing previously used space, may take a while for large database...\n");
  EXPECT_EQ(t.ctx.db.nv + t.ctx.db.ns + t.ctx.db.nf, 0);
  EXPECT_TRUE(t.ctx.db.modified) << "freeall leaves the flag alone";
  EXPECT_EQ(t.core.used(), empty - 5) << "\"Root\" released too";
  EXPECT_EQ(t.ctx.db.filetab.size(), 3000u) << "the tables keep their capacities";
}

TEST(Freeall, WithoutDisksPrintsOnlyTheLineEnd) {
  TestPlatform t;
  t.make_tables();
  freeall(t.ctx.db, t.console);
  EXPECT_EQ(t.out(), "\n");
  EXPECT_EQ(t.ctx.db.ns, 0);
}

TEST(Lookup, ExactElevenCharacterNamesFirstMatchWins) {
  TestPlatform t;
  t.make_tables();
  fill(t);
  EXPECT_EQ(find_disk(t.ctx.db, "WORK       "), 0);
  EXPECT_EQ(find_disk(t.ctx.db, "WORK"), -1);
  EXPECT_EQ(find_disk(t.ctx.db, "work       "), -1);
  EXPECT_EQ(pad_name("work"), "work       ");
  EXPECT_EQ(pad_name("ELEVENCHARS"), "ELEVENCHARS");
}

TEST(Invariants, BrokenTablesAreCaught) {
  struct Case {
    const char* name;
    void (*breakit)(Database&);
  };
  const Case cases[] = {
      {"file on a missing disk", [](Database& db) { db.file(0).disk = 1; }},
      {"file in a missing subdirectory", [](Database& db) { db.file(0).subdir = 2; }},
      {"order not a permutation", [](Database& db) { db.fileorder[0] = db.fileorder[1]; }},
      {"subdirectory of a missing disk", [](Database& db) { db.dirdisk[1] = 4; }},
      {"count beyond the table", [](Database& db) { db.nf = 4000; }},
  };
  for (const Case& c : cases) {
    TestPlatform t;
    t.make_tables();
    fill(t);
    c.breakit(t.ctx.db);
    std::string why;
    EXPECT_FALSE(check_invariants(t.ctx.db, &why)) << c.name;
  }
}

TEST(CoreMeter, FigureIsCappedAndNeverWraps) {
  CoreMeter m(100);
  EXPECT_EQ(m.core_left(), 100);
  EXPECT_TRUE(m.take(60));
  EXPECT_FALSE(m.take(41));
  EXPECT_EQ(m.core_left(), 40);
  m.give(60);
  EXPECT_EQ(CoreMeter().core_left(), CoreMeter::kCap);
}

}  // namespace
}  // namespace disklore::test
