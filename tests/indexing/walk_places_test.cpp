// The walk told by where each directory lies (DirSearch::place): a
// directory met again on its own way down is a loop, and the disk is not
// read in full, even where the drive did not see the loop itself; one met
// again by another path is cross-linked, recorded once, and the disk is
// read in full.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "indexing/katifl.h"
#include "support/fake_drives.h"

namespace disklore::test {
namespace {

// A search that tells where its directory lies.
class PlacedSearch : public DirSearch {
 public:
  PlacedSearch(std::unique_ptr<DirSearch> inner, std::optional<uint64_t> at)
      : inner_(std::move(inner)), at_(at) {}
  bool next(DirEntry& out) override { return inner_->next(out); }
  Reach reach() const override { return inner_->reach(); }
  std::optional<uint64_t> place() const override { return at_; }

 private:
  std::unique_ptr<DirSearch> inner_;
  std::optional<uint64_t> at_;
};

// Fake drives whose directories lie where `places` says, by DOS path ("\\"
// for the root, "\\A\\B"): two paths of one place lead to one directory.
class PlacedDrives : public Drives {
 public:
  PlacedDrives(FakeDrives& fake, std::map<std::string, uint64_t> places)
      : fake_(fake), places_(std::move(places)) {}
  std::unique_ptr<DirSearch> find_first(std::string_view spec, uint8_t attribute) override {
    std::string dir(spec.substr(2, spec.rfind('\\') - 2));
    if (dir.empty()) dir = "\\";
    const auto it = places_.find(dir);
    return std::make_unique<PlacedSearch>(
        fake_.find_first(spec, attribute),
        it == places_.end() ? std::nullopt : std::optional<uint64_t>(it->second));
  }
  std::optional<std::string> read_label(char d) override { return fake_.read_label(d); }
  bool create_label(char d, std::string_view n) override { return fake_.create_label(d, n); }
  bool rename_label(char d, std::string_view o, std::string_view n) override {
    return fake_.rename_label(d, o, n);
  }
  std::optional<FreeSpace> free_space(char d) override { return fake_.free_space(d); }

 private:
  FakeDrives& fake_;
  std::map<std::string, uint64_t> places_;
};

struct PlaceCase {
  const char* name;
  const char* sent;  // the directory given another's place
  const char* to;    // whose place it is given
  std::string told;  // the notice
  bool cut;          // whether the disk counts as not read in full
  std::vector<std::string> dirs;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.name;
}

class WalkPlaces : public testing::TestWithParam<PlaceCase> {};

TEST_P(WalkPlaces, ALoopCutsTheWalkACrossLinkDoesNot) {
  const PlaceCase& c = GetParam();
  DiskPlatform t;
  FakeDisk disk = FakeDisk::labelled("WORK");
  disk.file("\\A\\B\\C\\IN.TXT").file("\\A\\B\\B.TXT").file("\\D\\D.TXT");
  t.drives.insert('A', disk);
  std::map<std::string, uint64_t> places = {
      {"\\", 1}, {"\\A", 2}, {"\\A\\B", 3}, {"\\A\\B\\C", 4}, {"\\D", 5}};
  places[c.sent] = places[c.to];
  PlacedDrives placed(t.drives, places);
  Platform p{t.console, placed, t.no_files, t.clock, t.core, t.process, t.breaks};
  Context ctx(p);
  ctx.settings.maxsubdirs = 600;
  ASSERT_TRUE(create_tables(ctx.db, t.core, 3000, 300, 600));
  ctx.db.disktab[0] = make_owned<DiskRec>(t.core);
  ctx.db.disk(0).set_name(pad_name("D0"));
  Scan scan(ctx);
  katifl(scan, "A:\\");
  EXPECT_NE(t.out().find(c.told), std::string::npos) << t.out();
  EXPECT_EQ(scan.cut, c.cut);
  std::vector<std::string> dirs;
  for (uint16_t k = 1; k < ctx.db.ns; ++k) dirs.push_back(ctx.db.dirnames[k]->str());
  EXPECT_EQ(dirs, c.dirs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkPlaces,
    testing::Values(
        // C lies where A does: the drive did not call it a loop, the walk does.
        PlaceCase{"loop_to_an_ancestor",
                  "\\A\\B\\C",
                  "\\A",
                  "Subdirectory A:\\A\\B\\C leads back into its own path, not read\n",
                  true,
                  {"\\A", "\\A\\B", "\\D"}},
        PlaceCase{"loop_to_the_root",
                  "\\A\\B",
                  "\\",
                  "Subdirectory A:\\A\\B leads back into its own path, not read\n",
                  true,
                  {"\\A", "\\D"}},
        // D lies where A\B does: read under A\B only.
        PlaceCase{"cross_link",
                  "\\D",
                  "\\A\\B",
                  "Subdirectory A:\\D is cross-linked to A:\\A\\B, recorded once\n",
                  false,
                  {"\\A", "\\A\\B", "\\A\\B\\C"}}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace disklore::test
