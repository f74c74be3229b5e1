// A folder drive whose archives are read as folders: each archive is a
// file and a directory of the same name, its members files and folders
// below it, archives inside archives read four levels deep.

#include "platform/host/drives/archive_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/folder_fixture.h"
#include "platform/host/drives/described_source.h"
#include "platform/host/drives/folder_source.h"

namespace disklore {
namespace {

using test::ScratchFolder;

std::string archive(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/archives/" + name;
}

struct Listed {
  std::vector<DirEntry> entries;
  Reach reach = Reach::kWhole;
  // "NAME.EXT" for a file, "NAME\\" for a directory.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const DirEntry& e : entries)
      out.push_back(e.name + ((e.attr & attr::kDirectory) ? "\\" : ""));
    return out;
  }
  const DirEntry* file(const std::string& name) const {
    for (const DirEntry& e : entries)
      if (e.name == name && !(e.attr & attr::kDirectory)) return &e;
    return nullptr;
  }
};

struct ArchiveSourceTest : ::testing::Test {
  void put(const std::string& fixture, const std::string& as) {
    std::filesystem::copy_file(archive(fixture), f.at(as));
    f.mtime(as, 2001, 5, 6, 7, 8);
  }
  Listed list(DiskSource& s, const std::string& dir) {
    Listed out;
    std::unique_ptr<DirSearch> search = s.list(dir);
    DirEntry e;
    while (search && search->next(e)) out.entries.push_back(e);
    if (search) out.reach = search->reach();
    return out;
  }
  std::unique_ptr<ArchiveSource> source(bool descriptions = true) {
    return std::make_unique<ArchiveSource>(std::make_unique<FolderSource>(f.path(), std::nullopt),
                                           descriptions, unpacker);
  }
  std::string read_all(DiskSource& s, const std::string& path) {
    std::unique_ptr<Stream> in = s.open_read(path);
    if (!in) return "(none)";
    std::string out;
    char b[4096];
    for (size_t n; (n = in->read(b, sizeof b)) > 0;) out.append(b, n);
    return out;
  }
  ScratchFolder f;
  std::shared_ptr<archives::Unpacker> unpacker =
      std::make_shared<archives::Unpacker>(DISKLORE_UNPACK_BINARY);
};

TEST_F(ArchiveSourceTest, AnArchiveIsAFileAndADirectoryOfItsMembers) {
  put("arc-zip", "game.zip");
  f.file("notes.txt", "plain");
  std::unique_ptr<ArchiveSource> s = source();
  const Listed root = list(*s, "\\");
  EXPECT_EQ(root.names(), (std::vector<std::string>{"GAME.ZIP", "GAME.ZIP\\", "NOTES.TXT"}));
  EXPECT_EQ(root.reach, Reach::kWhole);
  ASSERT_TRUE(root.file("GAME.ZIP"));
  EXPECT_EQ(root.file("GAME.ZIP")->size, 3896u);
  EXPECT_EQ(root.file("GAME.ZIP")->comment, "Super Game 1.0 The best game of 1995");
  EXPECT_EQ(root.file("NOTES.TXT")->comment, "");
  EXPECT_EQ(root.entries[1].date, root.entries[0].date);

  const Listed inside = list(*s, "\\GAME.ZIP\\");
  EXPECT_EQ(inside.names(), (std::vector<std::string>{".\\", "..\\", "README.TXT", "DATA\\",
                                                      "FILE_ID.DIZ", "MYLONG~1.TXT"}));
  const DirEntry* readme = inside.file("README.TXT");
  ASSERT_TRUE(readme);
  EXPECT_EQ(readme->size, 692u);
  EXPECT_EQ(readme->date, (1995 - 1980) << 9 | 3 << 5 | 14);
  EXPECT_EQ(readme->time, 15 << 11 | 16 << 5 | 16);
  EXPECT_EQ(inside.file("MYLONG~1.TXT")->long_name, "My Long Name.txt");
  const Listed data = list(*s, "\\GAME.ZIP\\DATA\\");
  EXPECT_EQ(data.names(), (std::vector<std::string>{".\\", "..\\", "GAME.DAT"}));
  EXPECT_EQ(data.entries[2].size, 3000u);
  EXPECT_EQ(list(*s, "\\GAME.ZIP\\NOWHERE\\").reach, Reach::kNoDirectory);

  // The viewer reads a deflated member; the archive itself stays the file.
  EXPECT_EQ(read_all(*s, "\\GAME.ZIP\\README.TXT").substr(0, 6), "1 2 3 ");
  EXPECT_EQ(read_all(*s, "\\GAME.ZIP").size(), 3896u);
  // A fresh drive finds a member without the archive's directory listed.
  std::unique_ptr<ArchiveSource> fresh = source();
  EXPECT_EQ(read_all(*fresh, "\\GAME.ZIP\\DATA\\GAME.DAT").size(), 3000u);
  EXPECT_EQ(list(*fresh, "\\GAME.ZIP\\DATA\\").names().size(), 3u);
}

TEST_F(ArchiveSourceTest, EveryFormatByItsContentWhateverItsName) {
  const char* formats[] = {"arc-zip", "arc-arj", "arc-lh0", "arc-lh1", "arc-lh2", "arc-arc",
                           "arc-zoo", "arc-7z",  "arc-tar", "arc-tgz", "arc-cab", "arc-sfx.exe"};
  for (size_t i = 0; i < std::size(formats); ++i) put(formats[i], "F" + std::to_string(i) + ".BIN");
  std::unique_ptr<ArchiveSource> s = source();
  const Listed root = list(*s, "\\");
  ASSERT_EQ(root.entries.size(), 2 * std::size(formats));
  for (size_t i = 0; i < std::size(formats); ++i) {
    const std::string name = "F" + std::to_string(i) + ".BIN";
    const Listed inside = list(*s, "\\" + name + "\\");
    EXPECT_TRUE(inside.file("README.TXT")) << formats[i];
    EXPECT_EQ(root.file(name)->comment, "Super Game 1.0 The best game of 1995") << formats[i];
  }
}

TEST_F(ArchiveSourceTest, ArchivesBehindProgramsAndOtherBytesAreFoundAndRead) {
  // The start of a ZIP behind junk shows no archive: its end does.
  put("junk-zip.bin", "GAME.BIN");
  put("arc-sfx.exe", "ZIPSFX.EXE");
  put("rar4-sfx.exe", "SETUP.EXE");
  f.file("PLAIN.TXT", "no archive at either end");
  std::unique_ptr<ArchiveSource> s = source();
  const Listed root = list(*s, "\\");
  EXPECT_EQ(root.names(),
            (std::vector<std::string>{"GAME.BIN", "GAME.BIN\\", "PLAIN.TXT", "SETUP.EXE",
                                      "SETUP.EXE\\", "ZIPSFX.EXE", "ZIPSFX.EXE\\"}));
  EXPECT_EQ(root.reach, Reach::kWhole);
  // The viewer reads their members, from a drive that has not listed them too.
  std::unique_ptr<ArchiveSource> fresh = source();
  for (DiskSource* d : {static_cast<DiskSource*>(s.get()), static_cast<DiskSource*>(fresh.get())}) {
    EXPECT_EQ(read_all(*d, "\\GAME.BIN\\README.TXT").substr(0, 6), "1 2 3 ");
    EXPECT_EQ(read_all(*d, "\\ZIPSFX.EXE\\README.TXT").substr(0, 6), "1 2 3 ");
    EXPECT_EQ(read_all(*d, "\\SETUP.EXE\\README.TXT"), "hello from rar\n");
  }
}

TEST_F(ArchiveSourceTest, AZipBehindManyOtherBytesIsFoundByItsLastBytes) {
  // Past the first 64 KiB the file is read without being kept: the end
  // record must still be found in its last bytes, and a file ending in
  // none is no archive.
  std::ifstream zip(archive("arc-zip"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(zip), std::istreambuf_iterator<char>()};
  std::string junk(300000, 'j');
  for (size_t i = 0; i < junk.size(); i += 977) junk[i] = '\n';
  f.file("BEHIND.BIN", junk + bytes);
  f.file("NONE.BIN", junk + "PK\x05\x06" + junk);
  std::unique_ptr<ArchiveSource> s = source();
  const Listed root = list(*s, "\\");
  EXPECT_EQ(root.names(), (std::vector<std::string>{"BEHIND.BIN", "BEHIND.BIN\\", "NONE.BIN"}));
  EXPECT_EQ(root.reach, Reach::kWhole);
  EXPECT_EQ(read_all(*s, "\\BEHIND.BIN\\README.TXT").substr(0, 6), "1 2 3 ");
}

TEST_F(ArchiveSourceTest, CompressedMembersGiveTheirCommentArchivesInsideAndTheirBytes) {
  // lha's -lh5- and arj's method 1 are those archivers' defaults.
  put("packed-lh5", "GAME.LZH");
  put("packed-m1", "GAME.ARJ");
  std::ifstream packed(archive("packed-text.txt"), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(packed), std::istreambuf_iterator<char>()};
  std::unique_ptr<ArchiveSource> s = source();
  const Listed root = list(*s, "\\");
  EXPECT_EQ(root.reach, Reach::kWhole);
  for (const char* name : {"GAME.LZH", "GAME.ARJ"}) {
    ASSERT_TRUE(root.file(name)) << name;
    EXPECT_EQ(root.file(name)->comment,
              "Line 1 of the package description Line 2 of the package description "
              "Line 3 of the package description Line 4 of the package description "
              "Line 5 of the package description Line 6 of the package description")
        << name;
    const std::string in = std::string("\\") + name + "\\";
    EXPECT_EQ(list(*s, in).names(),
              (std::vector<std::string>{".\\", "..\\", "FILE_ID.DIZ", "INNER.ZIP", "INNER.ZIP\\",
                                        "TEXT.TXT"}))
        << name;
    EXPECT_EQ(list(*s, in + "INNER.ZIP\\").names(),
              (std::vector<std::string>{".\\", "..\\", "INNER.TXT"}))
        << name;
    EXPECT_EQ(read_all(*s, in + "INNER.ZIP\\INNER.TXT").substr(0, 4), "1\n2\n") << name;
    // The viewer reads a compressed member.
    EXPECT_TRUE(read_all(*s, in + "TEXT.TXT") == text) << name;
  }
}

TEST_F(ArchiveSourceTest, WithoutDescriptionsNoComment) {
  put("arc-zip", "GAME.ZIP");
  std::unique_ptr<ArchiveSource> s = source(false);
  EXPECT_EQ(list(*s, "\\").file("GAME.ZIP")->comment, "");
}

TEST_F(ArchiveSourceTest, TheDirectorysDescriptionsComeBeforeAnArchivesDiz) {
  // As a drive with "archives descriptions" stacks them: the directory's
  // DESCRIPT.ION or FILES.BBS first, the package's FILE_ID.DIZ only where
  // that file says nothing of it.
  const std::string diz = "Super Game 1.0 The best game of 1995";
  struct Case {
    const char* file;
    const char* text;
  };
  for (const Case c : {Case{"DESCRIPT.ION", "GAME.ZIP A game of skill\r\nBARE.ZIP\r\n"},
                       Case{"FILES.BBS", "GAME.ZIP  1,234  03-05-94  A game of skill\r\n"}}) {
    ScratchFolder one;
    for (const char* name : {"GAME.ZIP", "OTHER.ZIP", "BARE.ZIP"})
      std::filesystem::copy_file(archive("arc-zip"), one.at(name));
    one.file(c.file, c.text);
    std::unique_ptr<DiskSource> s =
        describe_source(std::make_unique<ArchiveSource>(
                            std::make_unique<FolderSource>(one.path(), std::nullopt), true),
                        {true, false});
    const Listed root = list(*s, "\\");
    ASSERT_TRUE(root.file("GAME.ZIP")) << c.file;
    EXPECT_EQ(root.file("GAME.ZIP")->comment, "A game of skill") << c.file;
    EXPECT_EQ(root.file("OTHER.ZIP")->comment, diz) << c.file << ": not in the file";
    EXPECT_EQ(root.file("BARE.ZIP")->comment, diz) << c.file << ": a line without a text";
  }
}

TEST_F(ArchiveSourceTest, ArchivesInsideArchivesFourLevelsDeep) {
  put("arc-nest.zip", "NEST.ZIP");
  std::unique_ptr<ArchiveSource> s = source();
  EXPECT_EQ(list(*s, "\\NEST.ZIP\\").names(),
            (std::vector<std::string>{".\\", "..\\", "L2.ARJ", "L2.ARJ\\", "INNER.TXT"}));
  EXPECT_EQ(list(*s, "\\NEST.ZIP\\L2.ARJ\\").names(),
            (std::vector<std::string>{".\\", "..\\", "L3.ZIP", "L3.ZIP\\"}));
  EXPECT_EQ(list(*s, "\\NEST.ZIP\\L2.ARJ\\L3.ZIP\\").names(),
            (std::vector<std::string>{".\\", "..\\", "L4.LZH", "L4.LZH\\"}));
  // The fifth level is a file only.
  const Listed fourth = list(*s, "\\NEST.ZIP\\L2.ARJ\\L3.ZIP\\L4.LZH\\");
  EXPECT_EQ(fourth.names(), (std::vector<std::string>{".\\", "..\\", "L5.ZIP"}));
  EXPECT_EQ(list(*s, "\\").reach, Reach::kWhole);
  EXPECT_EQ(read_all(*s, "\\NEST.ZIP\\L2.ARJ\\L3.ZIP\\L4.LZH\\L5.ZIP").substr(0, 2), "PK");
}

TEST_F(ArchiveSourceTest, AHostileArchiveStaysAPlainFileAndTheDirectoryIsCut) {
  const char* bad[] = {"bad-count.zip", "bad-offset.zip", "bad-ctrl.zip", "bad-many.zip",
                       "bad-size.lzh",  "bad-crc.arj",    "bad-loop.zoo", "bad-cut.arc",
                       "bad-cut.7z",    "bad-deep.zip"};
  for (const char* b : bad) {
    ScratchFolder one;
    std::filesystem::copy_file(archive(b), one.at("X.BIN"));
    ArchiveSource s(std::make_unique<FolderSource>(one.path(), std::nullopt), true);
    const Listed root = list(s, "\\");
    EXPECT_EQ(root.names(), (std::vector<std::string>{"X.BIN"})) << b;
    EXPECT_EQ(root.reach, Reach::kCut) << b;
  }
}

TEST_F(ArchiveSourceTest, ADirectoryListedAgainIsReadAfresh) {
  put("arc-zip", "GAME.ZIP");
  std::unique_ptr<ArchiveSource> s = source();
  EXPECT_TRUE(list(*s, "\\GAME.ZIP\\").file("README.TXT"));
  std::filesystem::remove(f.at("GAME.ZIP"));
  std::filesystem::copy_file(archive("arc-arc"), f.at("GAME.ZIP"));
  EXPECT_EQ(list(*s, "\\").names(), (std::vector<std::string>{"GAME.ZIP", "GAME.ZIP\\"}));
  EXPECT_FALSE(list(*s, "\\GAME.ZIP\\").file("MYLONG~1.TXT")) << "the ARC has no long name";
}

}  // namespace
}  // namespace disklore
