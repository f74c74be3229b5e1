// The checksums of a drive that reads them (the drive map's "checksums")
// through the commands that change disks: A gives every file and the
// disk theirs, A again on the same label replaces them, a re-read read in
// part keeps the old ones, R removes them and N keeps them; a drive
// without the word is asked for nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexing/diskadd.h"
#include "shell/diskcmds.h"
#include "support/fake_drives.h"

namespace disklore::test {
namespace {

FakeDisk work_disk() {
  FakeDisk d = FakeDisk::labelled("WORK");
  d.file("\\A.TXT", 10).file("\\GAMES\\PAC.EXE", 20).file("\\GAMES\\B.TXT", 30);
  return d;
}

void add(DiskPlatform& t, std::string_view keys) {
  t.console.feed(keys);
  diskadd(t.ctx);
}

// Each file's CRC32 in table order ("none" without checksums), then the
// disks' image CRC32s.
std::vector<std::string> crcs(const Database& db) {
  std::vector<std::string> out;
  for (uint16_t f = 0; f < db.nf; ++f) {
    const Sums* s = db.sums.file(db.file(f));
    out.push_back(s ? sum_hex(*s, SumKind::kCrc32) : "none");
  }
  for (uint16_t d = 0; d < db.nv; ++d)
    for (const ImageSums& i : db.sums.images(db.disk(d)))
      out.push_back(i.name + " " + sum_hex(i.sums, SumKind::kCrc32));
  return out;
}

void expect_consistent(const Database& db) {
  std::string why;
  EXPECT_TRUE(check_invariants(db, &why)) << why;
}

TEST(ChecksumsKept, ADriveWithoutTheWordIsAskedForNothing) {
  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', work_disk());
  add(t, "<space>x");
  ASSERT_EQ(t.ctx.db.nf, 3);
  EXPECT_TRUE(t.drives.checksummed.empty());
  EXPECT_TRUE(t.ctx.db.sums.empty());
}

TEST(ChecksumsKept, AddReplaceRenameRemove) {
  DiskPlatform t;
  t.make_tables();
  t.drives.checksumming = "A";
  t.drives.load('A', {work_disk(), FakeDisk::labelled("OTHER").file("\\O.TXT", 5)});
  add(t, "<space><f12><space>x");
  ASSERT_EQ(t.ctx.db.nv, 2);
  EXPECT_EQ(t.drives.checksummed,
            (std::vector<std::string>{"\\A.TXT", "\\GAMES\\PAC.EXE", "\\GAMES\\B.TXT", "\\O.TXT"}));
  EXPECT_EQ(crcs(t.ctx.db),
            (std::vector<std::string>{"000f424d", "000f4257", "000f4261", "000f4248",
                                      "FAKE.IMG 00000001", "FAKE.IMG 00000001"}));
  // WORK again, its bytes changed: its checksums are the new ones.
  t.drives.sum_seed = 2;
  add(t, "<f12><space>yx");
  ASSERT_EQ(t.ctx.db.nv, 2);
  EXPECT_EQ(crcs(t.ctx.db),
            (std::vector<std::string>{"000f4248", "001e8490", "001e849a", "001e84a4",
                                      "FAKE.IMG 00000001", "FAKE.IMG 00000002"}));
  expect_consistent(t.ctx.db);
  // N keeps them with the disk.
  t.console.feed("work<ret>play<ret>");
  rename_disk(t.ctx);
  EXPECT_EQ(t.ctx.db.disk(1).name11(), "PLAY       ");
  EXPECT_EQ(crcs(t.ctx.db),
            (std::vector<std::string>{"000f4248", "001e8490", "001e849a", "001e84a4",
                                      "FAKE.IMG 00000001", "FAKE.IMG 00000002"}));
  // R removes them.
  t.console.feed("eother<ret><ret>");
  remove_disks(t.ctx);
  ASSERT_EQ(t.ctx.db.nv, 1);
  EXPECT_EQ(crcs(t.ctx.db),
            (std::vector<std::string>{"001e8490", "001e849a", "001e84a4", "FAKE.IMG 00000002"}));
  EXPECT_EQ(t.ctx.db.sums.file_count(), 3u);
  EXPECT_EQ(t.ctx.db.sums.disk_count(), 1u);
  expect_consistent(t.ctx.db);
}

// A re-read that met a damaged directory keeps the old entry, and with it
// the old checksums; the part read takes its own away again.
TEST(ChecksumsKept, AReplacementReadInPartKeepsTheOldChecksums) {
  DiskPlatform t;
  t.make_tables();
  t.drives.checksumming = "A";
  FakeDisk damaged = work_disk();
  damaged.damaged("\\GAMES", Reach::kCut);
  t.drives.load('A', {work_disk(), damaged});
  add(t, "<space>x");
  const std::vector<std::string> before = crcs(t.ctx.db);
  t.drives.sum_seed = 2;
  add(t, "<f12><space>y");
  EXPECT_NE(t.out().find("not read in full, the old entry is kept"), std::string::npos);
  EXPECT_EQ(crcs(t.ctx.db), before);
  EXPECT_EQ(t.ctx.db.sums.file_count(), 3u);
  expect_consistent(t.ctx.db);
}

// A file whose bytes do not come whole gets none; the notice counts it.
TEST(ChecksumsKept, AFileNotReadInFullIsCounted) {
  struct Short : FakeDrives {
    DiskChecksums disk_checksums(char drive, const std::vector<std::string>& paths,
                                 const std::vector<uint64_t>& sizes) override {
      std::vector<uint64_t> wrong = sizes;
      wrong[1] += 1;
      wrong[2] += 1;
      return FakeDrives::disk_checksums(drive, paths, wrong);
    }
  };
  Short d;
  d.checksumming = "A";
  d.insert('A', work_disk());
  TestPlatform p("<space>x", &d);
  p.make_tables();
  diskadd(p.ctx);
  EXPECT_NE(p.out().find("\a2 files could not be read in full, recorded without checksums\n"),
            std::string::npos)
      << p.out();
  EXPECT_EQ(crcs(p.ctx.db),
            (std::vector<std::string>{"000f424d", "none", "none", "FAKE.IMG 00000001"}));
}

}  // namespace
}  // namespace disklore::test
