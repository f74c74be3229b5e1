// The corners of the archive formats that a reader gets wrong by one
// line: deleted ZOO entries, ARJ volumes and folder entries, a tarball
// with a path appended twice, the ~N tails of long names that share a
// stem, ARC's first header layout, LZH folders with and without a
// separator at the end, and a ZIP folder named with a backslash. Each
// archive is made by its archiver (tests/fixtures/archive_mutants.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/archives/archive_support.h"
#include "platform/host/archives/archive.h"
#include "platform/host/archives/archive_folder.h"
#include "platform/host/archives/unpacker.h"
#include "platform/host/media/file_medium.h"

namespace disklore::archives {
namespace {

std::string corner(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/archive_corners/" + name;
}

std::unique_ptr<media::Medium> open(const std::string& name) {
  return open_fixture("archive_corners", name);
}

// The members of a fixture, as "path|size".
std::vector<std::string> member_lines(const std::string& fixture) {
  std::unique_ptr<media::Medium> m = open(fixture);
  if (!m) return {"(not there)"};
  const std::optional<Format> f = recognise(*m, helper());
  if (!f) return {"(no archive)"};
  std::string why;
  const std::optional<Members> members = list_members(*f, *m, &why, helper());
  if (!members) return {"(refused: " + why + ")"};
  std::vector<std::string> out;
  for (const Member& mem : *members) out.push_back(mem.path + "|" + std::to_string(mem.size));
  return out;
}

struct Read {
  std::unique_ptr<media::Medium> file;
  std::unique_ptr<ArchiveTree> tree;
  std::string why;
};

Read read(const std::string& fixture) {
  Read r;
  r.file = open(fixture);
  const std::optional<Format> f = r.file ? recognise(*r.file, helper()) : std::nullopt;
  if (!f) {
    r.why = "no archive";
    return r;
  }
  ReadOptions options;
  options.unpacker = helper();
  r.tree = read_archive(*r.file, *f, options, &r.why);
  return r;
}

// Every item below `f`, as "PATH\NAME.EXT|size|date" for a file and
// "PATH\NAME\|date" for a folder, in the archive's order.
void tree_lines(const Folder& f, const std::string& above, std::vector<std::string>* out) {
  for (const Item& it : f.items) {
    if (it.folder) {
      out->push_back(above + it.entry.name + "\\|" + day(it.entry.date));
      tree_lines(*it.folder, above + it.entry.name + "\\", out);
    } else {
      out->push_back(above + it.entry.name + "|" + std::to_string(it.entry.size) + "|" +
                     day(it.entry.date));
    }
  }
}

std::vector<std::string> tree_of(const std::string& fixture) {
  const Read r = read(fixture);
  if (!r.tree) return {"(refused: " + r.why + ")"};
  std::vector<std::string> out;
  tree_lines(r.tree->root, "", &out);
  return out;
}

// The bytes of the file at the top of a fixture's tree named `name`.
std::optional<std::string> top_bytes(const std::string& fixture, const std::string& name) {
  const Read r = read(fixture);
  if (!r.tree) return std::nullopt;
  for (const Item& it : r.tree->root.items)
    if (!it.folder && it.entry.name == name)
      return member_bytes(r.tree->format, *r.file, r.tree->members[static_cast<size_t>(it.member)],
                          1 << 20, helper());
  return std::nullopt;
}

TEST(ArchiveCorners, DeletedZooEntriesAreNoMembers) {
  // The older README.TXT, marked deleted, is passed over for the newer.
  EXPECT_EQ(member_lines("zoo-deleted.zoo"),
            (std::vector<std::string>{"README.TXT|12", "KEEP.TXT|5"}));
  EXPECT_EQ(tree_of("zoo-deleted.zoo"),
            (std::vector<std::string>{"README.TXT|12|1995-06-07", "KEEP.TXT|5|1995-06-07"}));
  EXPECT_EQ(top_bytes("zoo-deleted.zoo", "README.TXT"), "new version\n");
}

TEST(ArchiveCorners, AnArjFileSplitOverVolumesIsAMemberOfTheVolumeItBeginsIn) {
  // arj lists BIG.DAT in each of the three volumes, as much of it as each
  // holds; the continued parts are no member.
  const struct {
    const char* volume;
    std::vector<std::string> members;
  } cases[] = {
      {"arj-vol.arj", {"BIG.DAT|49274"}},
      {"arj-vol.a01", {}},
      {"arj-vol.a02", {"SMALL.TXT|6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    const std::vector<std::string> listed = lines_of(corner(std::string(c.volume) + ".list"));
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed[0].substr(0, 8), "BIG.DAT|");
    for (const std::string& m : c.members)
      EXPECT_NE(std::find(listed.begin(), listed.end(), m), listed.end()) << m;
    EXPECT_EQ(member_lines(c.volume), c.members);
  }
  EXPECT_EQ(top_bytes("arj-vol.a02", "SMALL.TXT"), "small\n");
}

TEST(ArchiveCorners, ArjFolderEntriesAreFolders) {
  // arj -a1 stores the empty folder DOCS/EMPTY as an entry of its own.
  EXPECT_EQ(tree_of("arj-dirs.arj"),
            (std::vector<std::string>{"DOCS\\|1980-00-00", "DOCS\\EMPTY\\|1996-02-03",
                                      "DOCS\\A.TXT|5|1996-02-03"}));
}

TEST(ArchiveCorners, APathStoredTwiceIsTheCopyUnpackingLeaves) {
  // tar rf appended a newer README.TXT: tar extracts the last copy over
  // the first, and that copy is the file.
  EXPECT_EQ(member_lines("tar-twice.tar"),
            (std::vector<std::string>{"README.TXT|5", "README.TXT|12"}));
  EXPECT_EQ(tree_of("tar-twice.tar"), (std::vector<std::string>{"README.TXT|12|1995-06-07"}));
  EXPECT_EQ(top_bytes("tar-twice.tar", "README.TXT"), "new version\n");
}

TEST(ArchiveCorners, LongNamesSharingAStemTakeTheirTailsInTheOrderOfTheirNames) {
  // Stored Zed, Other, Name (the ZIP) or as 7z sorts them: the tails
  // follow the names' byte order, as on a folder drive.
  const std::map<std::string, std::string> tails = {{"Long File Name.txt", "LONGFI~1.TXT"},
                                                    {"Long File Other.txt", "LONGFI~2.TXT"},
                                                    {"Long File Zed.txt", "LONGFI~3.TXT"}};
  for (const char* fixture : {"tails.zip", "tails.7z"}) {
    SCOPED_TRACE(fixture);
    const Read r = read(fixture);
    ASSERT_TRUE(r.tree) << r.why;
    std::map<std::string, std::string> got;
    for (const Item& it : r.tree->root.items) got[it.entry.long_name] = it.entry.name;
    EXPECT_EQ(got, tails);
  }
  EXPECT_EQ(member_lines("tails.zip").front(), "Long File Zed.txt|4") << "stored in that order";
}

TEST(ArchiveCorners, NamesAlikeInCodePage437TakeTheirTailsInTheArchivesOrder) {
  // 24 Cyrillic names, every one "??????": the first member is ______~1,
  // the tenth _____~10, whatever order a sort of the equal names would
  // leave them in.
  for (const char* fixture : {"tails-same.zip", "tails-same.7z"}) {
    SCOPED_TRACE(fixture);
    const Read r = read(fixture);
    ASSERT_TRUE(r.tree) << r.why;
    ASSERT_EQ(r.tree->root.items.size(), 24u);
    std::map<int, std::string> by_member;
    for (const Item& it : r.tree->root.items) by_member[it.member] = it.entry.name;
    int n = 0;
    for (const auto& [member, name] : by_member) {
      ++n;
      const std::string tail = "~" + std::to_string(n);
      EXPECT_EQ(name, std::string(8 - tail.size(), '_') + tail) << "member " << member;
    }
  }
}

TEST(ArchiveCorners, ArcsFirstHeaderHasNoOriginalSize) {
  // The headers of OLD.TXT and NOTE.TXT are four bytes shorter than the
  // others, their data stored: the members after them are read from where
  // they end.
  EXPECT_EQ(member_lines("arc-old.arc"), lines_of(corner("arc-old.arc.list")));
  EXPECT_EQ(tree_of("arc-old.arc"),
            (std::vector<std::string>{"OLD.TXT|20|1985-06-07", "LONG.TXT|1092|1994-01-01",
                                      "NOTE.TXT|8|1985-06-07", "README.TXT|6|1994-01-01"}));
  EXPECT_EQ(top_bytes("arc-old.arc", "OLD.TXT"), "an old stored file\r\n");
  EXPECT_EQ(top_bytes("arc-old.arc", "NOTE.TXT"), "a note\r\n");
  EXPECT_EQ(top_bytes("arc-old.arc", "README.TXT"), "hello\n");
}

TEST(ArchiveCorners, LzhFoldersWithOrWithoutASeparatorAtTheEnd) {
  // lha names its folder entries DOCS\ and DOCS\EMPTY\ (dated as the
  // folders are); the jLHA library DOCS and DOCS\EMPTY (1 January 1996).
  // A folder field without its closing separator still parts the folder
  // from the name, as 7z reads it.
  EXPECT_EQ(tree_of("lzh-nosep-2"),
            (std::vector<std::string>{"DOCS\\|1996-02-03", "DOCS\\EMPTY\\|1996-02-03",
                                      "DOCS\\A.TXT|5|1996-02-03"}));
  for (int level = 0; level <= 2; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(tree_of("lzh-dirs-" + std::to_string(level)),
              (std::vector<std::string>{"DOCS\\|1996-02-03", "DOCS\\EMPTY\\|1996-02-03",
                                        "DOCS\\A.TXT|5|1996-02-03"}));
    EXPECT_EQ(tree_of("lzh-bare-" + std::to_string(level)),
              (std::vector<std::string>{"DOCS\\|1996-01-01", "DOCS\\EMPTY\\|1996-01-01",
                                        "DOCS\\A.TXT|5|1996-01-01"}));
  }
}

TEST(ArchiveCorners, AZipNameEndingInABackslashIsAFolder) {
  // DOCS/EMPTY\ with no attributes: a folder by its name alone.
  EXPECT_EQ(tree_of("zip-backslash.zip"),
            (std::vector<std::string>{"DOCS\\|1996-02-03", "DOCS\\EMPTY\\|1996-02-03",
                                      "DOCS\\A.TXT|5|1996-02-03"}));
}

}  // namespace
}  // namespace disklore::archives
