// Adding disks from drives whose map lines say "descriptions longnames":
// the disk's own words become the comments of the catalogue, through the
// drive layer the program sets up from its drive map.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "indexing/diskadd.h"
#include "integration/real_drives.h"
#include "platform/host/drives/host_drives.h"
#include "support/scripted_console.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

// The comment of every file of the catalogue, by "path:NAME.EXT".
std::map<std::string, std::string> comments_of(const Database& db) {
  std::map<std::string, std::string> out;
  const std::vector<std::string> names = files_by_disk(db);
  for (uint16_t f = 0; f < db.nf; ++f) {
    const FileRec& r = db.file(f);
    out[names[f].substr(2)] = r.comment ? r.comment->str() : "";
  }
  return out;
}

// The catalogue after adding the one disk of a drive map's A: line.
std::map<std::string, std::string> add_with(const std::string& words, const std::string& image) {
  FixedClock clock;
  FakeBreak breaks;
  ScriptedConsole console(breaks, "");
  HostDrives::Setup s;
  s.map_text = "A: \"" + fixture(image) + "\" " + words + "\n";
  s.home = "/nonexistent";
  s.cwd = "/";
  s.open_image = [](const std::string& path) { return make_image_source(path); };
  std::unique_ptr<HostDrives> host = HostDrives::build(s, clock, console);
  EXPECT_TRUE(host->diagnostics().empty());
  TestPlatform t("", &host->drives());
  t.make_tables();
  t.ctx.today = Today{3, 2, 2025};
  t.console.feed("<space>x");
  diskadd(t.ctx);
  EXPECT_EQ(t.ctx.db.nv, 1);
  return comments_of(t.ctx.db);
}

TEST(DescribedAdd, DescriptionsAndLongNamesOfAVfatDiskette) {
  const std::map<std::string, std::string> want = {
      {"Root:DESCRIPT.ION", ""},
      {"Root:MYLONG~1.TXT", "The letter to the bank"},
      {"Root:README.TXT", "Read this first"},
      {"Root:\x9A"
       "BERCA~1.DOC",
       "\x9A"
       "ber Caf\x82.doc"},
      {"Root:EURURO~1.TXT", "?uro Price.txt"},
      {"\\LONGFO~1:ANOTHE~1.TEX", "Another Long File.text"},
  };
  EXPECT_EQ(add_with("descriptions longnames", "ln_vfat.img"), want);
}

TEST(DescribedAdd, LongNamesOfACd) {
  const auto c = add_with("LongNames", "ln_joliet.iso");
  EXPECT_EQ(c.at("Root:A_VERY_L.TXT"), "A Very Long CD File Name.txt");
  EXPECT_EQ(c.at("Root:SHORT.TXT"), "");
  EXPECT_EQ(c.at("\\LONG_DIR:INNER_FI.TXT"), "Inner File Name.txt");
}

TEST(DescribedAdd, WithoutTheWordsNoFileGetsAComment) {
  for (const char* image : {"ln_vfat.img", "ln_rr.iso"})
    for (const auto& [file, comment] : add_with("", image)) EXPECT_EQ(comment, "") << file;
  EXPECT_EQ(add_with("descriptions", "ln_vfat.img").at("Root:EURURO~1.TXT"), "")
      << "long names only with their word";
}

}  // namespace
}  // namespace disklore::test
