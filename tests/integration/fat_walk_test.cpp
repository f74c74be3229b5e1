// Adding real diskette images (made by mkfs.fat and mtools, then patched
// byte by byte) whose trees a walk cannot read in full: a tree deeper than
// a path may go, directory entries that lead back up the path or to no
// directory. Such a disk is told as not read in full and never replaces a
// whole entry; one whose entries are only cross-linked to one directory is
// read in full, that directory recorded once.

#include <gtest/gtest.h>

#include <unistd.h>

#include <system_error>

#include <cstdio>
#include <cstring>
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

const std::string kHit = "\nHit SPACE bar to read next disk, any other key if done: ";
const std::string kKept = "\n\aVolume DEEP        not read in full, the old entry is kept\n";

// A copy of a fixture image for a test to patch, removed with the test.
class Scratch {
 public:
  explicit Scratch(const std::string& name, const std::string& as = "")
      : dir_(fs::temp_directory_path() / ("disklore-walk-" + std::to_string(::getpid()))),
        path_((dir_ / (as.empty() ? name : as)).string()) {
    fs::create_directories(dir_);
    fs::copy_file(fixture(name), path_, fs::copy_options::overwrite_existing);
  }
  // The folder goes with the last copy in it.
  ~Scratch() {
    std::error_code ec;
    fs::remove(path_, ec);
    fs::remove(dir_, ec);
  }
  const std::string& path() const { return path_; }

  // The start cluster of the first directory entry named `name11` (as
  // stored: 8 and 3 characters, blank-filled) that is no label.
  uint16_t cluster_of(const char* name11) const {
    const std::vector<char> b = bytes();
    const size_t at = slot_of(b, name11) + 0x1A;
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
  }
  void set_cluster(const char* name11, uint16_t cluster) const {
    const size_t at = slot_of(bytes(), name11) + 0x1A;
    std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    const char le[2] = {static_cast<char>(cluster & 0xFF), static_cast<char>(cluster >> 8)};
    f.write(le, 2);
  }

 private:
  std::vector<char> bytes() const {
    std::ifstream in(path_, std::ios::binary | std::ios::ate);
    std::vector<char> b(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(b.data(), static_cast<std::streamsize>(b.size()));
    return b;
  }
  static size_t slot_of(const std::vector<char>& b, const char* name11) {
    for (size_t at = 0; at + 32 <= b.size(); at += 32)
      if (std::memcmp(b.data() + at, name11, 11) == 0 && !(b[at + 11] & 0x08)) return at;
    ADD_FAILURE() << "no slot " << name11;
    return 0;
  }
  fs::path dir_;
  std::string path_;
};

std::vector<std::string> dirs_of(const Database& db) {
  std::vector<std::string> out;
  for (uint16_t k = 0; k < db.ns; ++k) out.push_back(db.dirnames[k]->str());
  return out;
}

std::vector<std::string> files_of(const Database& db) {
  std::vector<std::string> out;
  for (uint16_t f = 0; f < db.nf; ++f) {
    const FileRec& r = db.file(f);
    out.push_back(db.dirnames[r.subdir]->str() + ":" + std::string(r.name_sv()) + "." +
                  std::string(r.ext_sv()));
  }
  return out;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// "A:\D1\D2...\Dn" for the levels 1 to n.
std::string levels(int n) {
  std::string p = "A:";
  for (int i = 1; i <= n; ++i) p += "\\D" + std::to_string(i);
  return p;
}

TEST(FatWalk, ATreeDeeperThanAPathMayGoIsNotReadInFull) {
  // Ten files, in D121 to D130: the three below the 127th level cannot be
  // reached.
  RealDrives real({fixture("walk_deep127.img"), fixture("walk_deep130.img")});
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.console.feed("<space>x");
  diskadd(t.ctx);
  ASSERT_EQ(t.ctx.db.nv, 1);
  EXPECT_EQ(t.ctx.db.nf, 7);
  EXPECT_EQ(t.ctx.db.ns, 128) << "Root and D1 to D127";
  EXPECT_EQ(t.out().find("not read"), std::string::npos) << "127 levels are read in full";
  for (uint16_t f = 0; f < 7; ++f) t.ctx.db.file(f).comment = make_text(t.core, "kept");
  t.ctx.db.modified = false;

  // The same diskette grown deeper, read again to replace the entry.
  ASSERT_TRUE(real.table.insert_next('A'));
  t.console.clear_output();
  t.console.feed("<space>yx");
  diskadd(t.ctx);
  const std::string& out = t.out();
  EXPECT_EQ(count(out, "Subdirectory " + levels(128) + " nested too deep, not read\n"), 1u) << out;
  EXPECT_EQ(out.find("D128\\*.*"), std::string::npos) << "D128 is not walked";
  EXPECT_EQ(out.find("D129"), std::string::npos);
  EXPECT_TRUE(out.ends_with(kKept)) << out;
  ASSERT_EQ(t.ctx.db.nv, 1);
  EXPECT_EQ(t.ctx.db.nf, 7);
  EXPECT_EQ(t.ctx.db.ns, 128);
  for (uint16_t f = 0; f < 7; ++f) EXPECT_TRUE(t.ctx.db.file(f).comment);
  EXPECT_FALSE(t.ctx.db.modified);
  std::string why;
  EXPECT_TRUE(check_invariants(t.ctx.db, &why)) << why;
}

struct RingCase {
  const char* name;
  // Where the entries BAD1 and BAD2 in \RA\RB\RC are sent: a directory's
  // name, or a cluster number.
  const char* bad1_to;
  uint16_t bad1_cluster;
  const char* bad2_to;
  uint16_t bad2_cluster;
  std::string told;  // the notices of the walk
};

void PrintTo(const RingCase& c, std::ostream* os) {
  *os << c.name;
}

const char kLoopNotice[] =
    "Subdirectory A:\\RA\\RB\\RC\\BAD1 leads back into its own path, not read\n";
const char kNowhereNotice[] = "Subdirectory A:\\RA\\RB\\RC\\BAD1 leads to no directory, not read\n";
const char kLoop2Notice[] =
    "Subdirectory A:\\RA\\RB\\RC\\BAD2 leads back into its own path, not read\n";

class FatWalkRing : public testing::TestWithParam<RingCase> {};

TEST_P(FatWalkRing, EntriesThatLeadNowhereAreNoSubdirectories) {
  const RingCase& c = GetParam();
  Scratch img("walk_ring.img");
  img.set_cluster("BAD1       ", c.bad1_to ? img.cluster_of(c.bad1_to) : c.bad1_cluster);
  img.set_cluster("BAD2       ", c.bad2_to ? img.cluster_of(c.bad2_to) : c.bad2_cluster);
  RealDrives real({img.path()});
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.console.feed("<space>x");
  diskadd(t.ctx);
  EXPECT_EQ(t.out(), kHit + "\nVolume name: RING       \n" + c.told + kHit);
  const Database& db = t.ctx.db;
  EXPECT_EQ(dirs_of(db),
            (std::vector<std::string>{"Root", "\\RA", "\\RA\\RB", "\\RA\\RB\\RC", "\\RD"}));
  EXPECT_EQ(files_of(db), (std::vector<std::string>{"Root:TOP.TXT", "\\RA:A.TXT", "\\RA\\RB:B.TXT",
                                                    "\\RA\\RB\\RC:C.TXT", "\\RD:D.TXT"}));
  EXPECT_EQ(db.disk(0).nsubdirs, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FatWalkRing,
    testing::Values(
        // RA, RB, RC and round to RA; twice, told once.
        RingCase{"ring_of_three", "RA         ", 0, "RA         ", 0, kLoopNotice},
        RingCase{"parent_and_itself", "RB         ", 0, "RC         ", 0, kLoopNotice},
        RingCase{"clusters_0_and_1", nullptr, 0, nullptr, 1, kNowhereNotice},
        RingCase{"past_the_end_and_a_ring", nullptr, 3000, "RA         ", 0,
                 std::string(kNowhereNotice) + kLoop2Notice}),
    [](const auto& i) { return std::string(i.param.name); });

// A walk of a cross-linked disk: the notices it gave, the directories and
// files it recorded.
struct Walked {
  std::string out;
  std::vector<std::string> dirs, files;
};

Walked walk_of(const std::string& image) {
  RealDrives real({image});
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.console.feed("<space>x");
  diskadd(t.ctx);
  EXPECT_EQ(t.ctx.db.nv, 1);
  return {t.out(), dirs_of(t.ctx.db), files_of(t.ctx.db)};
}

TEST(FatWalk, ADirectorySharedByManyEntriesIsWalkedOnce) {
  // P001 to P200 all sent to BIG's cluster: 200 more paths to its 300 files.
  Scratch img("walk_fan.img");
  const uint16_t big = img.cluster_of("BIG        ");
  char name[12];
  for (int i = 1; i <= 200; ++i) {
    std::snprintf(name, sizeof name, "P%03d       ", i);
    img.set_cluster(name, big);
  }
  const Walked w = walk_of(img.path());
  EXPECT_EQ(count(w.out, "not read"), 0u) << w.out;
  EXPECT_EQ(count(w.out, "cross-linked"), 1u) << w.out;
  EXPECT_NE(w.out.find("\nNo files found in A:\\FAN\\*.*\nSubdirectory A:\\FAN\\P001 is "
                       "cross-linked to A:\\FAN\\BIG, recorded once\n" +
                       kHit),
            std::string::npos)
      << w.out;
  EXPECT_EQ(w.dirs, (std::vector<std::string>{"Root", "\\FAN", "\\FAN\\BIG"}));
  ASSERT_EQ(w.files.size(), 300u);
  EXPECT_EQ(w.files.front(), "\\FAN\\BIG:F001.TXT");
  EXPECT_EQ(w.files.back(), "\\FAN\\BIG:F300.TXT");
}

TEST(FatWalk, ADirectoryLinkedTwiceFromEveryLevelIsWalkedOnce) {
  // Each M beside an L sent to that L: 2^39 paths down to T.TXT.
  Scratch img("walk_twice.img");
  char m[12], l[12];
  for (int i = 2; i <= 40; ++i) {
    std::snprintf(m, sizeof m, "M%02d        ", i);
    std::snprintf(l, sizeof l, "L%02d        ", i);
    img.set_cluster(m, img.cluster_of(l));
  }
  const Walked w = walk_of(img.path());
  // The first entry of each level, M, leads on; L beside it is met again.
  std::vector<std::string> dirs{"Root", "\\L01"};
  std::string deepest = "\\L01";
  for (int i = 2; i <= 40; ++i) {
    std::snprintf(m, sizeof m, "M%02d", i);
    dirs.push_back(deepest += "\\" + std::string(m));
  }
  EXPECT_EQ(w.dirs, dirs);
  EXPECT_EQ(w.files, (std::vector<std::string>{deepest + ":T.TXT"}));
  const std::string first_again = "A:" + dirs[39] + "\\L40";
  EXPECT_EQ(count(w.out, "not read"), 0u) << w.out;
  EXPECT_EQ(count(w.out, "cross-linked"), 1u) << w.out;
  EXPECT_TRUE(w.out.ends_with("\nSubdirectory " + first_again +
                              " is cross-linked to A:" + dirs[40] + ", recorded once\n" + kHit))
      << w.out;
}

struct AgainCase {
  const char* name;
  const char* entry;    // the entry patched in the second copy of RING
  const char* sent_to;  // the directory it is sent to
  std::string told;     // the notice of the second walk
  bool replaced;        // whether the second walk replaces the first entry
};

void PrintTo(const AgainCase& c, std::ostream* os) {
  *os << c.name;
}

class FatWalkAgain : public testing::TestWithParam<AgainCase> {};

TEST_P(FatWalkAgain, ACrossLinkedDiskReplacesItsEntryAndALoopedOneDoesNot) {
  const AgainCase& c = GetParam();
  const Scratch whole("walk_ring.img");
  const Scratch patched("walk_ring.img", "walk_ring_patched.img");
  patched.set_cluster(c.entry, patched.cluster_of(c.sent_to));
  RealDrives real({whole.path(), patched.path()});
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.console.feed("<space>x");
  diskadd(t.ctx);
  ASSERT_EQ(t.ctx.db.nv, 1);
  const std::vector<std::string> first = dirs_of(t.ctx.db);
  ASSERT_EQ(first, (std::vector<std::string>{"Root", "\\RA", "\\RA\\RB", "\\RA\\RB\\RC",
                                             "\\RA\\RB\\RC\\BAD1", "\\RA\\RB\\RC\\BAD2", "\\RD"}));

  // The patched copy read to replace the entry of the same label.
  ASSERT_TRUE(real.table.insert_next('A'));
  t.console.clear_output();
  t.console.feed("<space>yx");
  diskadd(t.ctx);
  const std::string& out = t.out();
  EXPECT_EQ(count(out, c.told), 1u) << out;
  EXPECT_EQ(out.find("not read in full") == std::string::npos, c.replaced) << out;
  ASSERT_EQ(t.ctx.db.nv, 1);
  if (c.replaced) {
    // \RD is \RA\RB again: recorded once, under \RA\RB, with its files.
    EXPECT_EQ(dirs_of(t.ctx.db),
              (std::vector<std::string>{"Root", "\\RA", "\\RA\\RB", "\\RA\\RB\\RC",
                                        "\\RA\\RB\\RC\\BAD1", "\\RA\\RB\\RC\\BAD2"}));
    EXPECT_EQ(files_of(t.ctx.db),
              (std::vector<std::string>{"Root:TOP.TXT", "\\RA:A.TXT", "\\RA\\RB:B.TXT",
                                        "\\RA\\RB\\RC:C.TXT"}));
  } else {
    EXPECT_TRUE(out.ends_with("\n\aVolume RING        not read in full, the old entry is kept\n"))
        << out;
    EXPECT_EQ(dirs_of(t.ctx.db), first);
  }
  std::string why;
  EXPECT_TRUE(check_invariants(t.ctx.db, &why)) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FatWalkAgain,
    testing::Values(
        // \RD sent to \RA\RB: read first under \RA, met again at the root.
        AgainCase{"cross_link", "RD         ", "RB         ",
                  "Subdirectory A:\\RD is cross-linked to A:\\RA\\RB, recorded once\n", true},
        // \RA\RB\RC\BAD1 sent back up to \RA: a loop, however the walk met it.
        AgainCase{"loop", "BAD1       ", "RA         ",
                  "Subdirectory A:\\RA\\RB\\RC\\BAD1 leads back into its own path, not read\n",
                  false}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace disklore::test
