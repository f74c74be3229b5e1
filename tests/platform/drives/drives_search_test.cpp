#include <gtest/gtest.h>

#include <map>

#include "platform/host/drives/dos_search.h"
#include "platform/host/drives/drive_table.h"
#include "platform/host/drives/mapped_drives.h"
#include "support/test_platform.h"

namespace disklore {
namespace {

TEST(DosSearch, PatternMatchesAsFcbFields) {
  struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "COMMAND.COM", true},
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "README", true},
      {"*", "COMMAND.COM", false},
      {"*.COM", "COMMAND.COM", true},
      {"*.COM", "COMMAND.EXE", false},
      {"*.com", "COMMAND.COM", true},
      {"C*.*", "COMMAND.COM", true},
      {"C*.*", "AUTOEXEC.BAT", false},
      {"A*B.C", "AXXX.C", true},  // what follows "*" in its field is ignored
      {"A?.T", "A.T", true},
      {"A?.T", "AB.T", true},
      {"A?.T", "ABC.T", false},
      {"????????.???", "X", true},
      {"README", "README", true},
      {"README", "README.TXT", false},
      {"README.*", "README", true},
      {"README.*", "README.TXT", true},
      {"READMEXYZ.TXT", "README.TXT", false},   // past 8 characters: READMEXY
      {"READMETX.TXTX", "READMETX.TXT", true},  // past 3 characters ignored
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      {"?.*", "..", false},
      {"", "X", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

TEST(DosSearch, AttributeRule) {
  struct {
    uint8_t requested, entry;
    bool found;
  } cases[] = {
      {0x00, 0x00, true},  {0x00, 0x20, true},  {0x00, 0x01, true},  {0x00, 0x21, true},
      {0x00, 0x02, false}, {0x00, 0x04, false}, {0x00, 0x10, false}, {0x10, 0x10, true},
      {0x10, 0x00, true},  {0x10, 0x12, false}, {0x12, 0x12, true},  {0x16, 0x16, true},
      {0x16, 0x37, true},  {0x02, 0x10, false}, {0x10, 0x11, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(attribute_admits(c.requested, c.entry), c.found)
        << int(c.requested) << " " << int(c.entry);
}

TEST(DosSearch, SearchSpecParts) {
  struct {
    const char* spec;
    char drive;
    const char* dir;
    const char* pattern;
  } cases[] = {
      {"A:\\*.*", 'A', "\\", "*.*"},
      {"a:\\games\\old\\*.*", 'A', "\\GAMES\\OLD\\", "*.*"},
      {"B:*.*", 'B', "\\", "*.*"},
      {"B:GAMES\\X.*", 'B', "\\GAMES\\", "X.*"},
      {"C:/docs/*.txt", 'C', "\\DOCS\\", "*.txt"},
      {"D:\\", 'D', "\\", ""},
  };
  for (const auto& c : cases) {
    std::optional<SearchSpec> s = parse_search_spec(c.spec);
    ASSERT_TRUE(s) << c.spec;
    EXPECT_EQ(s->drive, c.drive) << c.spec;
    EXPECT_EQ(s->dir, c.dir) << c.spec;
    EXPECT_EQ(s->pattern, c.pattern) << c.spec;
  }
  EXPECT_FALSE(parse_search_spec("*.*"));
  EXPECT_FALSE(parse_search_spec("1:\\*.*"));
  EXPECT_FALSE(parse_search_spec(""));
}

// A medium held in memory: directories by their DOS path, a label, free
// space, and a record of the label writes it was asked for.
class FakeMedium : public DiskSource {
 public:
  explicit FakeMedium(std::string name) : name_(std::move(name)) {}
  std::map<std::string, std::vector<DirEntry>> dirs;
  std::optional<std::string> label_text;
  std::optional<FreeSpace> space;
  std::vector<std::string> writes;
  std::vector<std::string> listed;

  std::optional<std::string> label() override { return label_text; }
  std::unique_ptr<DirSearch> list(std::string_view dir) override {
    listed.emplace_back(dir);
    struct Search : DirSearch {
      std::vector<DirEntry> e;
      size_t i = 0;
      bool next(DirEntry& out) override {
        if (i >= e.size()) return false;
        out = e[i++];
        return true;
      }
    };
    auto s = std::make_unique<Search>();
    if (auto it = dirs.find(std::string(dir)); it != dirs.end()) s->e = it->second;
    return s;
  }
  bool create_label(std::string_view name11, const DateTime& now) override {
    writes.push_back("create " + std::string(name11) + " " + std::to_string(now.year));
    if (label_text) return false;
    label_text = std::string(name11);
    return true;
  }
  bool rename_label(std::string_view old11, std::string_view new11, const DateTime& now) override {
    writes.push_back("rename " + std::string(old11) + ">" + std::string(new11) + " " +
                     std::to_string(now.year));
    if (label_text != old11) return false;
    label_text = std::string(new11);
    return true;
  }
  std::optional<FreeSpace> free_space() override { return space; }
  std::unique_ptr<Stream> open_read(std::string_view) override { return nullptr; }
  std::optional<std::string> host_path(std::string_view) override { return std::nullopt; }
  std::string describe() const override { return name_; }

 private:
  std::string name_;
};

DirEntry entry(const char* name, uint8_t a) {
  DirEntry e;
  e.name = name;
  e.attr = a;
  return e;
}

std::vector<std::string> names(Drives& d, std::string_view spec, uint8_t a) {
  std::vector<std::string> out;
  auto s = d.find_first(spec, a);
  DirEntry e;
  while (s->next(e)) out.push_back(e.name);
  return out;
}

struct Dispatch : ::testing::Test {
  Dispatch() {
    auto a1 = std::make_unique<FakeMedium>("DISK1.IMG");
    auto a2 = std::make_unique<FakeMedium>("DISK2.IMG");
    disk1 = a1.get();
    disk2 = a2.get();
    disk1->label_text = "WORKDISK   ";
    disk1->dirs["\\"] = {entry("COMMAND.COM", 0x21), entry("IO.SYS", 0x27), entry("GAMES", 0x10),
                         entry("HIDDEN", 0x12), entry("README", 0x20)};
    disk1->dirs["\\GAMES\\"] = {entry(".", 0x10), entry("..", 0x10), entry("CHESS.EXE", 0x20)};
    disk1->space = FreeSpace{1, 2834, 512, 2847};
    disk2->dirs["\\"] = {entry("OTHER.TXT", 0x20)};
    std::vector<std::unique_ptr<DiskSource>> swap;
    swap.push_back(std::move(a1));
    swap.push_back(std::move(a2));
    table.set('A', std::move(swap), true);
  }
  DriveTable table;
  test::FixedClock clock;
  MappedDrives drives{table, clock};
  FakeMedium* disk1;
  FakeMedium* disk2;
};

TEST_F(Dispatch, FindFirstAppliesTheRuleAndThePattern) {
  using V = std::vector<std::string>;
  EXPECT_EQ(names(drives, "A:\\*.*", 0x00), (V{"COMMAND.COM", "README"}));
  EXPECT_EQ(names(drives, "A:\\*.*", 0x10), (V{"COMMAND.COM", "GAMES", "README"}));
  EXPECT_EQ(names(drives, "A:\\*.*", 0x16),
            (V{"COMMAND.COM", "IO.SYS", "GAMES", "HIDDEN", "README"}));
  EXPECT_EQ(names(drives, "a:\\*.com", 0x00), (V{"COMMAND.COM"}));
  EXPECT_EQ(names(drives, "A:\\games\\*.*", 0x10), (V{".", "..", "CHESS.EXE"}));
  EXPECT_EQ(disk1->listed.back(), "\\GAMES\\");
  // The label: alone with 08h, before the entries with more bits.
  EXPECT_EQ(names(drives, "A:\\*.*", 0x08), (V{"WORKDISK"}));
  EXPECT_EQ(names(drives, "A:\\*.*", 0x18), (V{"WORKDISK", "COMMAND.COM", "GAMES", "README"}));
  EXPECT_EQ(names(drives, "A:\\GAMES\\*.*", 0x08), V{});
  EXPECT_EQ(names(drives, "A:\\NOWHERE\\*.*", 0x10), V{});
}

TEST_F(Dispatch, AnEmptyDriveAnswersLikeOne) {
  EXPECT_TRUE(names(drives, "B:\\*.*", 0x16).empty());
  EXPECT_TRUE(names(drives, "nonsense", 0x16).empty());
  EXPECT_FALSE(drives.read_label('B'));
  EXPECT_FALSE(drives.free_space('B'));
  EXPECT_FALSE(drives.create_label('B', "NEW        "));
  EXPECT_FALSE(drives.rename_label('B', "A          ", "NEW        "));
}

TEST_F(Dispatch, LabelsAndSpaceGoToTheMediumInTheDrive) {
  EXPECT_EQ(drives.read_label('a'), "WORKDISK   ");
  clock.time.year = 2031;
  EXPECT_TRUE(drives.rename_label('A', "WORKDISK   ", "PLAY       "));
  EXPECT_EQ(drives.read_label('A'), "PLAY       ");
  EXPECT_EQ(disk1->writes, (std::vector<std::string>{"rename WORKDISK   >PLAY        2031"}));
  std::optional<FreeSpace> f = drives.free_space('A');
  ASSERT_TRUE(f);
  EXPECT_EQ(f->free_clusters, 2834u);
  EXPECT_EQ(f->total_clusters, 2847u);
}

TEST_F(Dispatch, SwapListInsertsTheNextAndWrapsRound) {
  EXPECT_EQ(table.title(), "A: DISK1.IMG");
  EXPECT_TRUE(table.insert_next());  // the first drive with a swap list
  EXPECT_EQ(table.title(), "A: DISK2.IMG");
  EXPECT_EQ(names(drives, "A:\\*.*", 0), (std::vector<std::string>{"OTHER.TXT"}));
  EXPECT_FALSE(drives.read_label('A'));
  EXPECT_TRUE(drives.create_label('A', "SECOND     "));
  EXPECT_EQ(disk2->label_text, "SECOND     ");
  EXPECT_TRUE(table.insert_next('a'));
  EXPECT_EQ(table.title(), "A: DISK1.IMG");
  EXPECT_EQ(drives.read_label('A'), "WORKDISK   ");
  EXPECT_FALSE(table.insert_next('B'));

  // A single medium is no swap list; a drive left out of the title is not named.
  std::vector<std::unique_ptr<DiskSource>> one;
  one.push_back(std::make_unique<FakeMedium>("fd0"));
  table.set('B', std::move(one), true);
  std::vector<std::unique_ptr<DiskSource>> folder;
  folder.push_back(std::make_unique<FakeMedium>("/home/me"));
  table.set('C', std::move(folder), false);
  EXPECT_FALSE(table.insert_next('B'));
  EXPECT_EQ(table.title(), "A: DISK1.IMG  B: fd0");
}

}  // namespace
}  // namespace disklore
