// Removing a disk: the renumbering of what remains, field by field.

#include "database/diskdel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_platform.h"

namespace disklore::test {
namespace {

// Three disks as the scan leaves them: each disk's subdirectories one run,
// files in the order added, some with comments.
struct ThreeDisks {
  TestPlatform t;
  ThreeDisks() {
    t.make_tables(50, 5, 10);
    disk("D0", {"\\A", "\\A\\B"}, {{"R0", 0}, {"A0", 1}, {"B0", 2}});
    disk("D1", {"\\X"}, {{"R1", 0}, {"X1", 1}});
    disk("D2", {"\\Y", "\\Z"}, {{"R2", 0}, {"Y2", 1}, {"Z2", 2}});
  }
  struct F {
    const char* name;
    uint16_t dir;  // 0, or the n-th subdirectory of this disk
  };
  void disk(const char* name, std::vector<const char*> dirs, std::vector<F> files) {
    Database& db = t.ctx.db;
    db.disktab[db.nv] = make_owned<DiskRec>(t.core);
    db.disk(db.nv).set_name(pad_name(name));
    const uint16_t first = db.ns;
    for (const char* d : dirs) {
      db.dirnames[db.ns] = make_text(t.core, d);
      db.dirdisk[db.ns++] = db.nv;
    }
    for (const F& f : files) {
      auto r = make_owned<FileRec>(t.core);
      r->set_name(f.name);
      r->disk = db.nv;
      r->subdir = f.dir ? static_cast<uint16_t>(first + f.dir - 1) : 0;
      r->comment = make_text(t.core, std::string("about ") + f.name);
      db.fileorder[db.nf] = static_cast<uint16_t>(db.nf);
      db.filetab[db.nf++] = std::move(r);
    }
    ++db.nv;
  }
};

std::vector<std::string> disks_of(const Database& db) {
  std::vector<std::string> out;
  for (uint16_t d = 0; d < db.nv; ++d) out.emplace_back(db.disk(d).name11());
  return out;
}
// "path>disk" for each subdirectory.
std::vector<std::string> dirs_of(const Database& db) {
  std::vector<std::string> out;
  for (uint16_t k = 0; k < db.ns; ++k)
    out.push_back(db.dirnames[k]->str() + ">" + std::to_string(db.dirdisk[k]));
  return out;
}
// "name disk subdir comment" for each file.
std::vector<std::string> files_of(const Database& db) {
  std::vector<std::string> out;
  for (uint16_t f = 0; f < db.nf; ++f) {
    const FileRec& r = db.file(f);
    out.push_back(std::string(r.name_sv()) + " " + std::to_string(r.disk) + " " +
                  std::to_string(r.subdir) + " " + (r.comment ? r.comment->str() : "-"));
  }
  return out;
}

TEST(Diskdel, RemovesFirstMiddleOrLastAndRenumbers) {
  struct Case {
    const char* name;
    std::vector<std::string> disks, dirs, files;
  };
  const Case cases[] = {
      {"D0",
       {"D1         ", "D2         "},
       {"Root>0", "\\X>0", "\\Y>1", "\\Z>1"},
       {"R1 0 0 about R1", "X1 0 1 about X1", "R2 1 0 about R2", "Y2 1 2 about Y2",
        "Z2 1 3 about Z2"}},
      {"D1",
       {"D0         ", "D2         "},
       {"Root>0", "\\A>0", "\\A\\B>0", "\\Y>1", "\\Z>1"},
       {"R0 0 0 about R0", "A0 0 1 about A0", "B0 0 2 about B0", "R2 1 0 about R2",
        "Y2 1 3 about Y2", "Z2 1 4 about Z2"}},
      {"D2",
       {"D0         ", "D1         "},
       {"Root>0", "\\A>0", "\\A\\B>0", "\\X>1"},
       {"R0 0 0 about R0", "A0 0 1 about A0", "B0 0 2 about B0", "R1 1 0 about R1",
        "X1 1 3 about X1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreeDisks three;
    TestPlatform& t = three.t;
    Database& db = t.ctx.db;
    // A sorted order, which the removal gives up.
    for (uint16_t f = 0; f < db.nf; ++f) db.fileorder[f] = static_cast<uint16_t>(db.nf - 1 - f);
    const size_t used = t.core.used();
    EXPECT_EQ(diskdel(t.ctx, pad_name(c.name), "deleted"), 1);
    EXPECT_EQ(t.out(), "Volume " + pad_name(c.name) + " deleted\n");
    EXPECT_EQ(disks_of(db), c.disks);
    EXPECT_EQ(dirs_of(db), c.dirs);
    EXPECT_EQ(files_of(db), c.files);
    for (uint16_t f = 0; f < db.nf; ++f) EXPECT_EQ(db.fileorder[f], f);
    EXPECT_LT(t.core.used(), used) << "the removed disk's storage is given back";
    EXPECT_FALSE(db.disktab[db.nv]);
    EXPECT_FALSE(db.filetab[db.nf]);
    EXPECT_FALSE(db.dirnames[db.ns]);
    std::string why;
    EXPECT_TRUE(check_invariants(db, &why)) << why;
    EXPECT_FALSE(db.modified);
  }
}

TEST(Diskdel, NameNotFoundChangesNothing) {
  for (const char* name : {"D1", "d1         ", "D9         "}) {
    ThreeDisks three;
    EXPECT_EQ(diskdel(three.t.ctx, name, "deleted"), 0) << name;
    EXPECT_EQ(three.t.out(), "");
    EXPECT_EQ(three.t.ctx.db.nv, 3);
    EXPECT_EQ(three.t.ctx.db.nf, 8);
    EXPECT_EQ(three.t.ctx.db.ns, 6);
  }
}

TEST(Diskdel, RemovingEveryDiskLeavesRootAlone) {
  ThreeDisks three;
  TestPlatform& t = three.t;
  const size_t empty = [] {
    TestPlatform e;
    e.make_tables(50, 5, 10);
    return e.core.used();
  }();
  for (const char* name : {"D1", "D0", "D2"})
    ASSERT_EQ(diskdel(t.ctx, pad_name(name), "replaced"), 1);
  EXPECT_EQ(t.ctx.db.nv, 0);
  EXPECT_EQ(t.ctx.db.nf, 0);
  EXPECT_EQ(t.ctx.db.ns, 1);
  EXPECT_EQ(*t.ctx.db.dirnames[0], "Root");
  EXPECT_EQ(t.core.used(), empty) << "every record, path and comment released";
  EXPECT_EQ(t.out(),
            "Volume D1          replaced\nVolume D0          replaced\n"
            "Volume D2          replaced\n");
}

TEST(Diskdel, FirstOfTwoSameNamedDisksGoes) {
  ThreeDisks three;
  TestPlatform& t = three.t;
  t.ctx.db.disk(2).set_name(pad_name("D0"));
  ASSERT_EQ(diskdel(t.ctx, pad_name("D0"), "replaced"), 1);
  EXPECT_EQ(disks_of(t.ctx.db), (std::vector<std::string>{"D1         ", "D0         "}));
  EXPECT_EQ(t.ctx.db.file(2).name_sv(), "R2");
}

}  // namespace
}  // namespace disklore::test
