// The disk's own words as comments: the description files read line by
// line, and a drive with "descriptions" or "longnames" giving each file
// its text.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/folder_fixture.h"
#include "platform/host/drives/described_source.h"
#include "platform/host/drives/description_files.h"
#include "platform/host/drives/folder_source.h"

namespace disklore {
namespace {

std::map<std::string, std::string> sorted(const Descriptions& d) {
  return {d.begin(), d.end()};
}

TEST(DescriptionFiles, DescriptIonLines) {
  const Descriptions d = parse_descript_ion(
      "GAME.ZIP A game of skill\r\n"
      "\"My Long Document.txt\"   The letter\r\n"
      "readme.txt  Read\tthis  first  \r\n"
      "CTRL.TXT bell\x07 and escape\x1B gone\n"
      "TAGGED.TXT Text\x04\x01\x02 data of a program\r\n"
      "LINES.TXT First line\\nSecond line\x04\xC2\r\n"
      "GAME.ZIP A second line for it\r\n"
      "   indented lines name nothing\r\n"
      "\"Unclosed name text\r\n"
      "NOTEXT.TXT\r\n"
      "LAST.TXT no line end");
  const std::map<std::string, std::string> want = {
      {"GAME.ZIP", "A game of skill"},
      {"MY LONG DOCUMENT.TXT", "The letter"},
      {"README.TXT", "Read this  first"},
      {"CTRL.TXT", "bell and escape gone"},
      {"TAGGED.TXT", "Text"},
      {"LINES.TXT", "First line Second line"},
      {"NOTEXT.TXT", ""},
      {"LAST.TXT", "no line end"},
  };
  EXPECT_EQ(sorted(d), want);
}

TEST(DescriptionFiles, FilesBbsWithContinuationLines) {
  const Descriptions d = parse_files_bbs(
      "==== Games of the month ====\r\n"
      "PAC.ZIP     12,345  03-05-94  Eat the dots\r\n"
      "                              | and run from the ghosts\r\n"
      "                              +in colour\r\n"
      "TETRIS.ZIP  Falling blocks\r\n"
      "    on several\r\n"
      "\tlines\r\n"
      "|marker at the start\r\n"
      "\r\n"
      "    after a blank line: nobody's\r\n"
      "TAX.ZIP 1994 tax tables\r\n"
      "DATED.ZIP 12/31/93 Only a date\r\n"
      "LONE.ZIP\r\n");
  const std::map<std::string, std::string> want = {
      {"====", "Games of the month ===="},
      {"PAC.ZIP", "Eat the dots and run from the ghosts in colour"},
      {"TETRIS.ZIP", "Falling blocks on several lines marker at the start"},
      {"TAX.ZIP", "1994 tax tables"},
      {"DATED.ZIP", "Only a date"},
      {"LONE.ZIP", ""},
  };
  EXPECT_EQ(sorted(d), want);
}

TEST(DescriptionFiles, FileIdDizLinesJoined) {
  EXPECT_EQ(diz_text("  SUPER GAME v1.0  \r\n\r\n A game\tfor two\r\n\x1A"),
            "SUPER GAME v1.0 A game for two");
}

TEST(DescriptionFiles, TheirTextsAreMadeAsAnArchivesFileIdDiz) {
  // A DIZ's text ends at a Ctrl-Z, as in an archive; DEL is a control byte.
  EXPECT_EQ(diz_text("A game\r\n\x1A"
                     "bytes after the end"),
            "A game");
  EXPECT_EQ(diz_text("A\x7F game"), archives::diz_comment("A\x7F game"));
  EXPECT_EQ(parse_descript_ion("A.TXT Del\x7F gone").at("A.TXT"), "Del gone");
  // No blank is left where a text is cut.
  EXPECT_EQ(parse_descript_ion("B.TXT " + std::string(253, 'b') + " c").at("B.TXT"),
            std::string(253, 'b'));
}

TEST(DescriptionFiles, TextsKeptToTheLongestComment) {
  const std::string line(1000, 'x');
  EXPECT_EQ(parse_descript_ion("A.TXT " + line).at("A.TXT"), std::string(254, 'x'));
  std::string bbs = "A.TXT start\r\n";
  for (int i = 0; i < 200; ++i) bbs += "  more\r\n";
  EXPECT_EQ(parse_files_bbs(bbs).at("A.TXT").size(), 254u);
  std::string diz;
  for (int i = 0; i < 500; ++i) diz += "line\r\n";
  EXPECT_EQ(diz_text(diz).size(), 254u);
  // Code page 437 letters are kept as they are.
  EXPECT_EQ(parse_descript_ion("B.TXT Caf\x82 \xB0\xDB").at("B.TXT"), "Caf\x82 \xB0\xDB");
}

// Every open_read the source is asked for, by path.
class CountingSource : public ForwardingSource {
 public:
  explicit CountingSource(const std::string& root) : folder_(root, std::nullopt) {}
  std::unique_ptr<Stream> open_read(std::string_view path) override {
    ++opened[std::string(path)];
    return folder_.open_read(path);
  }
  std::string describe() const override { return folder_.describe(); }
  std::map<std::string, int> opened;

 protected:
  DiskSource& medium() override { return folder_; }

 private:
  FolderSource folder_;
};

class DescribedSourceTest : public ::testing::Test {
 protected:
  // The comment of each entry of `dir`, by its 8.3 name.
  std::map<std::string, std::string> comments(DescribedWords words, const std::string& dir = "\\") {
    auto counting = std::make_unique<CountingSource>(f.path());
    counter = counting.get();
    source = describe_source(std::move(counting), words);
    std::map<std::string, std::string> out;
    std::unique_ptr<DirSearch> s = source->list(dir);
    DirEntry e;
    while (s->next(e)) out[e.name] = e.comment;
    return out;
  }
  test::ScratchFolder f;
  CountingSource* counter = nullptr;
  std::unique_ptr<DiskSource> source;
};

TEST_F(DescribedSourceTest, DescriptionsByShortOrLongNameAnyCase) {
  f.file("My Long Document Name.txt", "x");
  f.file("GAME.ZIP", "x");
  f.file("UNSAID.TXT", "x");
  f.file("descript.ion",
         "\"my long document name.TXT\" The letter\r\n"
         "game.zip A game\r\n"
         "GONE.TXT A file no longer there\r\n");
  const auto c = comments({true, false});
  EXPECT_EQ(c.at("MYLONG~1.TXT"), "The letter");
  EXPECT_EQ(c.at("GAME.ZIP"), "A game");
  EXPECT_EQ(c.at("UNSAID.TXT"), "") << "a file the list leaves out";
  EXPECT_EQ(c.at("DESCRIPT.ION"), "");
  EXPECT_EQ(c.count("GONE.TXT"), 0u) << "a line for a missing file adds nothing";
  EXPECT_EQ(counter->opened, (std::map<std::string, int>{{"\\DESCRIPT.ION", 1}}))
      << "read once for the whole listing";
}

TEST_F(DescribedSourceTest, FilesBbsWhenThereIsNoDescriptIon) {
  f.dir("SUB");
  f.file("SUB/PAC.ZIP", "x");
  f.file("SUB/FILES.BBS", "PAC.ZIP  Eat the dots\r\n         | and run\r\n");
  EXPECT_EQ(comments({true, false}, "\\SUB\\").at("PAC.ZIP"), "Eat the dots and run");
  f.file("SUB/DESCRIPT.ION", "PAC.ZIP From the other file\r\n");
  EXPECT_EQ(comments({true, false}, "\\SUB\\").at("PAC.ZIP"), "From the other file");
  EXPECT_EQ(counter->opened.count("\\SUB\\FILES.BBS"), 0u);
}

TEST_F(DescribedSourceTest, LooseFileIdDizDescribesItself) {
  f.file("FILE_ID.DIZ", "SUPER GAME\r\nfor two\r\n");
  f.file("OTHER.TXT", "x");
  const auto c = comments({true, false});
  EXPECT_EQ(c.at("FILE_ID.DIZ"), "SUPER GAME for two");
  EXPECT_EQ(c.at("OTHER.TXT"), "");
}

TEST_F(DescribedSourceTest, LongNamesWhereNoDescriptionSpeaks) {
  f.file("My Long Document Name.txt", "x");
  f.file("Another Long One.txt", "x");
  f.file("readme.txt", "x");
  f.file("PLAIN.TXT", "x");
  f.file("DESCRIPT.ION", "\"Another Long One.txt\" Described\r\n");
  auto c = comments({false, true});
  EXPECT_EQ(c.at("MYLONG~1.TXT"), "My Long Document Name.txt");
  EXPECT_EQ(c.at("ANOTHE~1.TXT"), "Another Long One.txt") << "descriptions not asked for";
  EXPECT_EQ(c.at("README.TXT"), "") << "the same name but for its case";
  EXPECT_EQ(c.at("PLAIN.TXT"), "");
  EXPECT_TRUE(counter->opened.empty());
  c = comments({true, true});
  EXPECT_EQ(c.at("ANOTHE~1.TXT"), "Described") << "a description comes first";
  EXPECT_EQ(c.at("MYLONG~1.TXT"), "My Long Document Name.txt");
}

TEST_F(DescribedSourceTest, WithoutTheWordsTheDiskAsItIs) {
  auto base = std::make_unique<FolderSource>(f.path(), std::nullopt);
  DiskSource* raw = base.get();
  EXPECT_EQ(describe_source(std::move(base), {}).get(), raw);
}

TEST_F(DescribedSourceTest, HostileDescriptionFilesAreBounded) {
  // A description beyond the first 64 KiB is not read; a binary file and
  // one without line ends give texts without control bytes, of at most
  // 254 bytes.
  std::string big(70000, 'x');
  big += "\r\nLATE.TXT beyond the reach\r\n";
  f.file("LATE.TXT", "x");
  f.file("DESCRIPT.ION", big);
  EXPECT_EQ(comments({true, false}).at("LATE.TXT"), "");
  std::string binary;
  for (int i = 0; i < 300000; ++i) binary.push_back(static_cast<char>((i * 7919) & 0xFF));
  f.file("DESCRIPT.ION", binary);
  f.file("FILE_ID.DIZ", "FILE_ID.DIZ " + std::string(1 << 20, '\x01') + "end");
  for (const auto& [name, text] : comments({true, true})) {
    EXPECT_LE(text.size(), 254u) << name;
    for (char ch : text) EXPECT_GE(static_cast<unsigned char>(ch), 0x20u) << name;
  }
  EXPECT_EQ(comments({true, false}).at("FILE_ID.DIZ"), "FILE_ID.DIZ");
}

}  // namespace
}  // namespace disklore
