// Adding CD-ROM images (made by genisoimage) through the real drive layer,
// alone and in a swap list that advances by itself among diskette images.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "indexing/diskadd.h"
#include "integration/real_drives.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

namespace fs = std::filesystem;

// A scratch folder of its own for each test, removed at the end.
struct Scratch {
  Scratch() {
    dir = fs::temp_directory_path() /
          ("disklore-isoadd-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
  std::string copy(const std::string& name, const std::string& as) const {
    fs::copy_file(fixture(name), dir / as);
    return (dir / as).string();
  }
  fs::path dir;
};

TEST(IsoAdd, ACdRomImageIsCataloguedUnderItsVolumeIdentifier) {
  RealDrives real({fixture("iso_nested.iso")});
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.console.feed("<space>x");
  diskadd(t.ctx);
  EXPECT_NE(t.out().find("\nVolume name: ARCHIVE_CD_\n"), std::string::npos) << t.out();
  const Database& db = t.ctx.db;
  ASSERT_EQ(db.nv, 1);
  // The hidden file left out; long names in 8.3; files before subdirectories.
  EXPECT_EQ(files_by_disk(db),
            (std::vector<std::string>{"0:Root:NOEXT", "0:Root:README.TXT", "0:\\DOCS:LONG_N~1.TEX",
                                      "0:\\DOCS:LONG_N~2.TEX", "0:\\DOCS:MANUAL.TXT",
                                      "0:\\DOCS\\OLD:ANCIENT.TXT", "0:\\DOCS\\OLD\\DEEPEST:END.TXT",
                                      "0:\\TOOLS:RUN.EXE"}));
  const DiskRec& d = db.disk(0);
  EXPECT_EQ(d.free, 0u);
  EXPECT_EQ(d.total, fs::file_size(fixture("iso_nested.iso")));
  EXPECT_EQ(d.nsubdirs, 4);
  EXPECT_EQ(db.file(5).date, pack_date(1980, 1, 1)) << "recorded in 1975";
  EXPECT_EQ(db.file(7).size, 8000u);
  EXPECT_EQ(db.file(7).date, pack_date(1996, 7, 14));
  EXPECT_EQ(db.file(7).time, pack_time(12, 34, 56));
}

TEST(IsoAdd, AnImageWithALoopIsNotReadInFull) {
  Scratch s;
  const std::string image = s.copy("iso_hostile.iso", "loop.iso");
  {
    // \LOOP\INNER made to lead back to \LOOP: its record found by its name.
    std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    const size_t loop = bytes.find(std::string("\x04LOOP", 5));
    const size_t inner = bytes.find(std::string("\x05INNER", 6));
    ASSERT_NE(loop, std::string::npos);
    ASSERT_NE(inner, std::string::npos);
    f.seekp(static_cast<std::streamoff>(inner - 32 + 2));
    f.write(bytes.data() + loop - 32 + 2, 8);
  }
  RealDrives real({image});
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.console.feed("<space>x");
  diskadd(t.ctx);
  EXPECT_NE(t.out().find("Subdirectory A:\\LOOP\\INNER leads back into its own path, not read\n"),
            std::string::npos)
      << t.out();
  ASSERT_EQ(t.ctx.db.nv, 1);
  EXPECT_EQ(files_by_disk(t.ctx.db), (std::vector<std::string>{"0:Root:A.TXT", "0:\\LOOP:B.TXT"}));
}

TEST(IsoAdd, ALabelCannotBeWrittenOnACdRom) {
  Scratch s;
  const std::string image = s.copy("iso_plain.iso", "nolabel.iso");
  {
    // The volume identifier blanked: a disc without a label.
    std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(16 * 2048 + 40);
    f.write(std::string(32, ' ').data(), 32);
  }
  RealDrives real({image});
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.console.feed("<space>ldata<ret>");
  diskadd(t.ctx);
  EXPECT_NE(t.out().find("Enter desired volume name: \x1b[KDATA\nUnable to write volume name\n"),
            std::string::npos)
      << t.out();
  EXPECT_EQ(t.ctx.db.nv, 0);
}

TEST(IsoAdd, SpaceAgainAndAgainCataloguesAnAdvancingSwapListInOrder) {
  Scratch s;
  const std::vector<std::string> images = {
      s.copy("idx_work.img", "01.img"), s.copy("iso_plain.iso", "02.iso"),
      (s.dir / "03.txt").string(), s.copy("iso_nested.iso", "04.bin")};
  std::ofstream(images[2]) << std::string(40000, 'x');  // no disk at all
  RealDrives real(images, true);
  TestPlatform t("", &real.drives);
  t.make_tables();
  EXPECT_EQ(real.table.title(), "A: 01.img  image 1 of 4");
  t.console.feed("<space><space>x");
  diskadd(t.ctx);
  EXPECT_EQ(t.ctx.db.nv, 2);
  // The image that is no disk was passed over, and is named.
  EXPECT_EQ(real.table.title(), "A: 04.bin  image 4 of 4  not a disk: 03.txt");
  t.console.feed("<space>x");
  diskadd(t.ctx);
  EXPECT_EQ(t.ctx.db.nv, 3);
  EXPECT_EQ(t.ctx.db.disk(0).name11(), "WORK       ");
  EXPECT_EQ(t.ctx.db.disk(1).name11(), "SHORT      ");
  EXPECT_EQ(t.ctx.db.disk(2).name11(), "ARCHIVE_CD_");
  // After the last image the drive is empty, and the list does not wrap.
  EXPECT_EQ(real.table.title(), "A: empty  all 4 images read  not a disk: 03.txt");
  EXPECT_FALSE(real.drives.read_label('A'));
  // Inserting the next by hand starts again from the first, a new pass
  // with no notes of the last one; the image that is no disk is named once
  // more when this pass comes to it, not twice.
  EXPECT_TRUE(real.table.insert_next('A'));
  EXPECT_EQ(real.table.title(), "A: 01.img  image 1 of 4");
  for (int i = 0; i < 2; ++i) {
    t.console.feed("<space>n");  // declined, as each is in the database
    diskadd(t.ctx);
  }
  EXPECT_EQ(real.table.title(), "A: 04.bin  image 4 of 4  not a disk: 03.txt");
}

TEST(IsoAdd, AnAdvancingListNamesTheImagesNotReadInFullAndGoesOn) {
  Scratch s;
  const std::vector<std::string> images = {s.copy("iso_hostile.iso", "cut.iso"),
                                           s.copy("iso_plain.iso", "next.iso")};
  // The first image loses its last file's data: a truncated download.
  std::ifstream in(images[0], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const size_t c = bytes.find(std::string("c\r\n\0", 4));
  ASSERT_NE(c, std::string::npos);
  fs::resize_file(images[0], c);
  RealDrives real(images, true);
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.console.feed("<space>x");
  diskadd(t.ctx);
  EXPECT_NE(t.out().find("not read in full\n"), std::string::npos) << t.out();
  EXPECT_EQ(real.table.title(), "A: next.iso  image 2 of 2  not read in full: cut.iso");
  // Skipping or declining is a disk read too: the list moves on.
  t.console.feed("<space>x");
  diskadd(t.ctx);
  t.console.feed("<space>n");
  real.table.insert_next('A');  // a new pass: its notes begin afresh
  real.table.insert_next('A');  // on to next.iso, already in the database
  diskadd(t.ctx);
  EXPECT_NE(t.out().find("already in the database, replace it (Y/N)? "), std::string::npos);
  EXPECT_EQ(real.table.title(), "A: empty  all 2 images read");
}

// An image's bytes, for a test to find and patch its directory records.
struct IsoBytes {
  explicit IsoBytes(const std::string& image) : path(image) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  uint32_t le32(size_t at) const {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + size_t(i)]);
    return v;
  }
  // The offset of the record at `path` ("L01/M02"), by the test's own
  // reading of the records, from the root's in the primary descriptor.
  size_t record(const std::string& where) const {
    size_t at = 16 * 2048 + 156;
    for (size_t pos = 0; pos <= where.size();) {
      const size_t end = std::min(where.find('/', pos), where.size());
      const std::string id = where.substr(pos, end - pos);
      pos = end + 1;
      const size_t start = size_t{le32(at + 2)} * 2048, stop = start + le32(at + 10);
      at = 0;
      for (size_t r = start; r < stop && !at;) {
        const uint8_t len = static_cast<uint8_t>(bytes[r]);
        if (len == 0) {
          r = (r / 2048 + 1) * 2048;
          continue;
        }
        if (bytes.compare(r + 33, static_cast<uint8_t>(bytes[r + 32]), id) == 0 &&
            static_cast<uint8_t>(bytes[r + 32]) == id.size())
          at = r;
        r += len;
      }
      if (!at) {
        ADD_FAILURE() << "no record " << where;
        return 16 * 2048 + 156;
      }
    }
    return at;
  }
  // The record at `from` made to lead where the one at `to` does: its
  // extent and size, both byte orders.
  void point(const std::string& from, const std::string& to) {
    const size_t f = record(from), t = record(to);
    bytes.replace(f + 2, 16, bytes, t + 2, 16);
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(f + 2));
    out.write(bytes.data() + f + 2, 16);
  }
  std::string path;
  std::string bytes;
};

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(IsoAdd, ADirectorySharedByManyRecordsIsWalkedOnce) {
  // P001 to P200 all sent to BIG: 200 more paths to its 300 files.
  Scratch s;
  IsoBytes iso(s.copy("iso_fan.iso", "fan.iso"));
  char name[8];
  for (int i = 1; i <= 200; ++i) {
    std::snprintf(name, sizeof name, "P%03d", i);
    iso.point(name, "BIG");
  }
  RealDrives real({iso.path});
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.console.feed("<space>x");
  diskadd(t.ctx);
  const std::string& out = t.out();
  EXPECT_EQ(count(out, "not read"), 0u) << out;
  EXPECT_EQ(count(out, "cross-linked"), 1u) << out;
  EXPECT_NE(out.find("\nSubdirectory A:\\P001 is cross-linked to A:\\BIG, recorded once\n"),
            std::string::npos)
      << out;
  ASSERT_EQ(t.ctx.db.nv, 1);
  EXPECT_EQ(t.ctx.db.ns, 2) << "Root and BIG";
  const std::vector<std::string> files = files_by_disk(t.ctx.db);
  ASSERT_EQ(files.size(), 300u);
  EXPECT_EQ(files.back(), "0:\\BIG:F300.TXT");
  EXPECT_EQ(t.ctx.db.disk(0).nsubdirs, 1);
}

TEST(IsoAdd, ADirectoryLinkedTwiceFromEveryLevelIsWalkedOnce) {
  // Each M beside an L sent to that L: 2^39 paths down to T.TXT.
  Scratch s;
  IsoBytes iso(s.copy("iso_twice.iso", "twice.iso"));
  std::string above = "L01";
  char l[4], m[4];
  for (int i = 2; i <= 40; ++i) {
    std::snprintf(l, sizeof l, "L%02d", i);
    std::snprintf(m, sizeof m, "M%02d", i);
    iso.point(above + "/" + m, above + "/" + l);
    above += "/" + std::string(l);
  }
  RealDrives real({iso.path});
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.console.feed("<space>x");
  diskadd(t.ctx);
  const std::string& out = t.out();
  // L, first in each level, leads on; M after it is met again.
  std::string deepest = "\\L01";
  for (int i = 2; i <= 39; ++i) {
    std::snprintf(l, sizeof l, "L%02d", i);
    deepest += "\\" + std::string(l);
  }
  EXPECT_EQ(count(out, "not read"), 0u) << out;
  EXPECT_EQ(count(out, "cross-linked"), 1u) << out;
  EXPECT_NE(out.find("\nSubdirectory A:" + deepest + "\\M40 is cross-linked to A:" + deepest +
                     "\\L40, recorded once\n"),
            std::string::npos)
      << out;
  ASSERT_EQ(t.ctx.db.nv, 1);
  EXPECT_EQ(t.ctx.db.ns, 41) << "Root and L01 to L40";
  EXPECT_EQ(files_by_disk(t.ctx.db), (std::vector<std::string>{"0:" + deepest + "\\L40:T.TXT"}));
}

// A disc read whole, then read again from a patched copy to replace its
// entry: its files after each reading and what the second one said.
struct ReadAgain {
  std::vector<std::string> first, second;
  std::string out;
  uint16_t ns = 0, nsubdirs = 0;
};

ReadAgain replaced_by_patched(const std::string& fixture_name,
                              void (*patch)(const std::string& path)) {
  Scratch s;
  const std::string whole = s.copy(fixture_name, "whole.iso");
  const std::string patched = s.copy(fixture_name, "patched.iso");
  patch(patched);
  RealDrives real({whole, patched});
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.console.feed("<space>x");
  diskadd(t.ctx);
  EXPECT_EQ(t.ctx.db.nv, 1);
  ReadAgain r;
  r.first = files_by_disk(t.ctx.db);
  EXPECT_TRUE(real.table.insert_next('A'));
  t.console.clear_output();
  t.console.feed("<space>yx");
  diskadd(t.ctx);
  EXPECT_EQ(t.ctx.db.nv, 1);
  r.second = files_by_disk(t.ctx.db);
  r.out = t.out();
  r.ns = t.ctx.db.ns;
  r.nsubdirs = t.ctx.db.nv ? t.ctx.db.disk(0).nsubdirs : 0;
  return r;
}

TEST(IsoAdd, ACrossLinkedImageReplacesItsEntry) {
  const ReadAgain r = replaced_by_patched("iso_fan.iso", [](const std::string& path) {
    IsoBytes iso(path);
    iso.point("P001", "BIG");
    iso.point("P002", "BIG");
  });
  EXPECT_EQ(count(r.out, "Subdirectory A:\\P001 is cross-linked to A:\\BIG, recorded once\n"), 1u)
      << r.out;
  EXPECT_EQ(r.out.find("not read"), std::string::npos) << r.out;
  EXPECT_EQ(r.second, r.first) << "BIG's files, once";
  EXPECT_EQ(r.ns, 200) << "Root, BIG and P003 to P200";
  EXPECT_EQ(r.nsubdirs, 199);
}

TEST(IsoAdd, AnImageWithALoopKeepsTheOldEntry) {
  const ReadAgain r = replaced_by_patched("iso_hostile.iso", [](const std::string& path) {
    IsoBytes iso(path);
    iso.point("LOOP/INNER", "LOOP");
  });
  EXPECT_NE(r.out.find("Subdirectory A:\\LOOP\\INNER leads back into its own path, not read\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.ends_with(" not read in full, the old entry is kept\n")) << r.out;
  EXPECT_EQ(r.second, r.first);
  EXPECT_EQ(r.ns, 3) << "Root, LOOP and LOOP\\INNER, as first read";
}

}  // namespace
}  // namespace disklore::test
