// The DAT readers over DATs written here from the published layouts, in
// both forms, alone and zipped by zip: what they hold, entry by entry, and
// the faults each refuses with the file and the line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dat/dat.h"
#include "dat/dat_builder.h"
#include "dat/dat_file.h"
#include "dat/xml_dat.h"
#include "export/run_tool.h"
#include "platform/host/media/file_medium.h"

namespace disklore::dat {
namespace {

using test::Ran;
using test::Scratch;

const char* const kSha1 = "5d2d6c4c4d3f5f6cd4b2e9c9a3b5c2b0e6e1f0a1";
const char* const kMd5 = "0123456789abcdef0123456789abcdef";

// A DAT in the XML form, with the document type real DATs name.
std::string xml_dat() {
  return std::string(
             "<?xml version=\"1.0\"?>\n"
             "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
             "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
             "<datafile>\n"
             "\t<header>\n"
             "\t\t<name>Nintendo - Game Boy</name>\n"
             "\t\t<description>Nintendo - Game Boy (20240101)</description>\n"
             "\t\t<version>20240101</version>\n"
             "\t</header>\n"
             "\t<game name=\"Tetris (World) (Rev 1)\">\n"
             "\t\t<description>Tetris (World) (Rev 1)</description>\n"
             "\t\t<rom name=\"Tetris (World) (Rev 1).gb\" size=\"32768\" crc=\"46DF91AD\" md5=\"") +
         kMd5 + "\" sha1=\"" + kSha1 +
         "\" status=\"verified\"/>\n"
         "\t</game>\n"
         "\t<game name=\"Dr. Mario &amp; Friends\">\n"
         "\t\t<rom name=\"DRMARIO.GB\" size=\"65536\" crc=\"00000001\"/>\n"
         "\t\t<rom name=\"manual.txt\" size=\"12\" status=\"nodump\"/>\n"
         "\t</game>\n"
         "\t<game name=\"Undumped\">\n"
         "\t\t<rom name=\"lost.gb\" size=\"1024\" status=\"nodump\"/>\n"
         "\t</game>\n"
         "\t<machine name=\"naomi_gd\">\n"
         "\t\t<disk name=\"gdl-0001\" sha1=\"" +
         kSha1 +
         "\"/>\n"
         "\t</machine>\n"
         "</datafile>\n";
}

// The same in the text form, quoted and bare words mixed.
std::string text_dat() {
  return std::string(
             "clrmamepro (\n"
             "\tname \"Nintendo - Game Boy\"\n"
             "\tdescription \"Nintendo - Game Boy (20240101)\"\n"
             "\tversion 20240101\n"
             ")\n\n"
             "game (\n"
             "\tname \"Tetris (World) (Rev 1)\"\n"
             "\tdescription \"Tetris (World) (Rev 1)\"\n"
             "\trom ( name \"Tetris (World) (Rev 1).gb\" size 32768 crc 46df91ad md5 ") +
         kMd5 + " sha1 " + kSha1 +
         " )\n"
         ")\n\n"
         "game (\n"
         "\tname \"Dr. Mario & Friends\"\n"
         "\trom ( name DRMARIO.GB size 65536 crc 00000001 )\n"
         "\trom ( name manual.txt size 12 flags nodump )\n"
         ")\n"
         "resource (\n"
         "\tname naomi_gd\n"
         "\tdisk ( name gdl-0001 sha1 " +
         kSha1 + " )\n)\n";
}

// What a DAT holds, one line an entry: set, entry, size, what it gives.
std::string listed(const Dat& d) {
  std::string s = d.name + "\n";
  for (const DatEntry& e : d.entries) {
    s += std::string(d.set_name(e.set)) + " | " + std::string(d.entry_name(e)) + " | " +
         std::to_string(e.size) + " |";
    if (e.has & kHasCrc) s += " crc";
    if (e.has & kHasMd5) s += " md5";
    if (e.has & kHasSha1) s += " sha1";
    if (e.disk) s += " disk";
    s += "\n";
  }
  return s;
}

const char* const kListed =
    "Nintendo - Game Boy\n"
    "Tetris (World) (Rev 1) | Tetris (World) (Rev 1).gb | 32768 | crc md5 sha1\n"
    "Dr. Mario & Friends | DRMARIO.GB | 65536 | crc\n"
    "naomi_gd | gdl-0001 | 0 | sha1 disk\n";

struct Read {
  bool ok = false;
  std::string why;
  Dat dat;
};

Read read_file(const std::string& path) {
  Read r;
  std::unique_ptr<media::Medium> m = media::open_file_medium(path, media::Access::kRead);
  if (!m) {
    r.why = "cannot open";
    return r;
  }
  r.ok = read_dat(*m, "games.dat", r.dat, &r.why);
  return r;
}

Read read_bytes(const std::string& bytes, const std::string& name = "games.dat") {
  Read r;
  r.ok = read_dat_bytes(bytes, name, r.dat, &r.why);
  return r;
}

TEST(DatRead, BothFormsHoldTheSameSetsAndEntries) {
  for (const std::string& text : {xml_dat(), text_dat()}) {
    Read r = read_bytes(text);
    ASSERT_TRUE(r.ok) << r.why;
    EXPECT_EQ(listed(r.dat), kListed);
    const DatEntry& tetris = r.dat.entries[0];
    EXPECT_EQ(tetris.crc, 0x46DF91ADu);
    EXPECT_EQ(tetris.md5[0], 0x01);
    EXPECT_EQ(tetris.md5[15], 0xEF);
    EXPECT_EQ(tetris.sha1[0], 0x5D);
    EXPECT_EQ(tetris.sha1[19], 0xA1);
    // The sets without an entry with checksums are let go.
    EXPECT_EQ(r.dat.sets.size(), 3u);
  }
}

TEST(DatRead, ADatWithoutAHeaderNameIsNamedByItsPath) {
  Read r = read_bytes("game ( name x rom ( name x.bin size 1 crc 12345678 ) )", "x.dat");
  ASSERT_TRUE(r.ok) << r.why;
  EXPECT_EQ(r.dat.name, "x.dat");
  // A byte order mark before either form.
  r = read_bytes("\xEF\xBB\xBF" + text_dat());
  ASSERT_TRUE(r.ok) << r.why;
  EXPECT_EQ(r.dat.name, "Nintendo - Game Boy");
  r = read_bytes("\xEF\xBB\xBF" + xml_dat());
  ASSERT_TRUE(r.ok) << r.why;
  EXPECT_EQ(listed(r.dat), kListed);
}

// Every piece size the reading may be given in: a DAT read from a file in
// 64 KiB pieces, its tokens and elements cut anywhere.
TEST(DatRead, ALargeDatReadInPiecesHoldsEveryEntry) {
  std::string xml = "<?xml version=\"1.0\"?>\n<datafile><header><name>big</name></header>\n";
  std::string text = "clrmamepro ( name big )\n";
  constexpr int kSets = 5000;
  for (int i = 0; i < kSets; ++i) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", i);
    const std::string n = "set number " + std::to_string(i);
    xml += "<game name=\"" + n + "\"><rom name=\"" + n + ".bin\" size=\"" + std::to_string(i) +
           "\" crc=\"" + crc + "\"/></game>\n";
    text += "game ( name \"" + n + "\" rom ( name \"" + n + ".bin\" size " + std::to_string(i) +
            " crc " + crc + " ) )\n";
  }
  xml += "</datafile>\n";
  Scratch dir;
  for (const std::string& t : {xml, text}) {
    dir.put("big.dat", t);
    Read r = read_file(dir.path("big.dat"));
    ASSERT_TRUE(r.ok) << r.why;
    ASSERT_EQ(r.dat.entries.size(), static_cast<size_t>(kSets));
    EXPECT_EQ(r.dat.entries[4321].crc, 4321u);
    EXPECT_EQ(r.dat.entries[4321].size, 4321u);
    EXPECT_EQ(r.dat.entry_name(r.dat.entries[4321]), "set number 4321.bin");
    EXPECT_EQ(r.dat.set_name(r.dat.entries[4999].set), "set number 4999");
  }
}

// A DAT of several megabytes is read in pieces on several cores: what it
// holds is what the same DAT read whole (stored in a ZIP file, read in one
// piece) holds, and a fault far into it is named at its line all the same.
TEST(DatRead, ALargeXmlDatReadInPiecesHoldsWhatItHoldsWhole) {
  // With comments that hold a set's start in every set (where a cut
  // would fall inside one), or in none.
  for (const bool decoys : {false, true}) {
    SCOPED_TRACE(decoys ? "decoys" : "no decoys");
    std::string xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management "
        "Datafile//EN\" \"http://www.logiqx.com/Dats/datafile.dtd\">\n"
        "<datafile>\n\t<header>\n\t\t<name>large</name>\n\t</header>\n";
    int lines = 6;
    for (int i = 0; xml.size() < (size_t{6} << 20); ++i) {
      char crc[9];
      std::snprintf(crc, sizeof crc, "%08x", i);
      const std::string n = "set &amp; number " + std::to_string(i);
      xml += "\t<game name=\"" + n + "\">\n";
      if (decoys) xml += "\t\t<!-- <game name=\"not a set\"> -->\n";
      xml += "\t\t<rom name=\"" + n + ".bin\" size=\"" + std::to_string(i) + "\" crc=\"" + crc +
             "\" sha1=\"" + kSha1 + "\"/>\n\t</game>\n";
      lines += decoys ? 4 : 3;
    }
    Scratch dir;
    dir.put("large.dat", xml + "</datafile>\n");
    ASSERT_EQ(dir.run({"zip", "-q", "-0", "large.zip", "large.dat"}).status, 0);
    Read pieces = read_file(dir.path("large.dat"));
    Read whole = read_file(dir.path("large.zip"));
    ASSERT_TRUE(pieces.ok) << pieces.why;
    ASSERT_TRUE(whole.ok) << whole.why;
    EXPECT_GT(pieces.dat.entries.size(), 30000u);
    EXPECT_EQ(listed(pieces.dat), listed(whole.dat));
    EXPECT_EQ(pieces.dat.name, "large");
    // A fault in the last set.
    dir.put("bad.dat",
            xml + "\t<game name=\"last\"><rom name=\"x\" crc=\"xyz\"/></game>\n</datafile>\n");
    Read bad = read_file(dir.path("bad.dat"));
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.why, "games.dat line " + std::to_string(lines + 1) +
                           ": the crc of \"x\" is not 8 hex digits");
    EXPECT_TRUE(bad.dat.entries.empty());
  }
}

// As they are downloaded: the DAT alone in a ZIP file, stored or deflated,
// or beside a note.
TEST(DatRead, AZippedDatIsReadFromItsOneDatMember) {
  Scratch dir;
  struct Case {
    const char* name;
    std::vector<std::string> zip_args;
    std::string text;
  };
  dir.put("readme.txt", "read me\n");
  for (const Case& c : {Case{"deflated xml", {"-q", "-9"}, xml_dat()},
                        Case{"stored text", {"-q", "-0"}, text_dat()},
                        Case{"deflated text beside a note", {"-q"}, text_dat()}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.path("games.zip"));
    dir.put("Nintendo - Game Boy.dat", c.text);
    std::vector<std::string> args{"zip"};
    args.insert(args.end(), c.zip_args.begin(), c.zip_args.end());
    args.push_back("games.zip");
    args.push_back("Nintendo - Game Boy.dat");
    if (std::string(c.name).find("note") != std::string::npos) args.push_back("readme.txt");
    Ran z = dir.run(args);
    ASSERT_EQ(z.status, 0) << z.err;
    Read r = read_file(dir.path("games.zip"));
    ASSERT_TRUE(r.ok) << r.why;
    EXPECT_EQ(listed(r.dat), kListed);
  }
}

TEST(DatRead, AZipFileOfTwoDatsOrADamagedOneIsRefused) {
  Scratch dir;
  dir.put("a.dat", text_dat());
  dir.put("b.dat", text_dat());
  ASSERT_EQ(dir.run({"zip", "-q", "two.zip", "a.dat", "b.dat"}).status, 0);
  Read r = read_file(dir.path("two.zip"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.why, "games.dat: a ZIP file of several files, not one of them alone a .dat or .xml");
  ASSERT_EQ(dir.run({"zip", "-q", "-9", "one.zip", "a.dat"}).status, 0);
  // A byte of the deflated data changed: the CRC-32 no longer agrees, or
  // the stream breaks.
  std::string bytes = dir.get("one.zip");
  bytes[30 + 5 + 40] = static_cast<char>(bytes[30 + 5 + 40] ^ 0x55);
  r = read_bytes(bytes);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.why.find("games.dat (a.dat)"), std::string::npos) << r.why;
  EXPECT_TRUE(r.dat.entries.empty());
  // Cut short: no end record, or a directory past the end.
  const std::string whole = dir.get("one.zip");
  for (size_t cut : {size_t{10}, size_t{30}, whole.size() / 2}) {
    r = read_bytes(whole.substr(0, whole.size() - cut));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.why, "games.dat: a damaged or cut ZIP file") << cut;
  }
}

// The member's CRC-32 and length in the central directory check what
// inflates: a DAT whose text reads whole is still refused when either
// disagrees.
TEST(DatRead, AZippedDatIsCheckedByItsDirectorysCrcAndLength) {
  Scratch dir;
  dir.put("a.dat", text_dat());
  ASSERT_EQ(dir.run({"zip", "-q", "-9", "one.zip", "a.dat"}).status, 0);
  const std::string whole = dir.get("one.zip");
  ASSERT_TRUE(read_bytes(whole).ok);
  // The end record (no comment) gives the directory's offset at 16; its
  // one entry holds the CRC-32 at 16 and the uncompressed size at 24.
  const std::string end = whole.substr(whole.size() - 22);
  size_t entry = 0;
  for (int i = 3; i >= 0; --i) entry = entry << 8 | static_cast<uint8_t>(end[16 + i]);
  for (size_t field : {entry + 16, entry + 24}) {
    SCOPED_TRACE(field - entry);
    std::string bytes = whole;
    bytes[field] = static_cast<char>(bytes[field] ^ 0x01);
    const Read r = read_bytes(bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.why, "games.dat (a.dat): its DAT is damaged or cut short in the ZIP file");
    EXPECT_TRUE(r.dat.entries.empty());
  }
}

// Each fault with the file and the line it is on; nothing is kept of a
// DAT refused.
TEST(DatRead, FaultsAreNamedWithTheirLine) {
  const std::string head = "<?xml version=\"1.0\"?>\n<datafile>\n<game name=\"g\">\n";
  struct Case {
    std::string text, why;
  };
  const std::vector<Case> cases = {
      {head + "<rom name=\"a\" size=\"1\" crc=\"1234567\"/>\n",
       "games.dat line 4: the crc of \"a\" is not 8 hex digits"},
      {head + "<rom name=\"a\" size=\"1\" md5=\"0123456789abcdef0123456789abcdeg\"/>\n",
       "games.dat line 4: the md5 of \"a\" is not 32 hex digits"},
      {head + "\n<rom name=\"a\" sha1=\"" + std::string(kSha1) + "0\"/>\n",
       "games.dat line 5: the sha1 of \"a\" is not 40 hex digits"},
      {head + "<rom name=\"a\" size=\"-1\" crc=\"12345678\"/>\n",
       "games.dat line 4: the size of \"a\" is not a number"},
      {head + "<rom name=\"a\" crc=\"12345678\">\n</game>\n", "games.dat line 5: mismatched tag"},
      {head + "<rom name=\"a\" crc=\"12345678\"/>\n</game>\n",
       "games.dat line 6: no element found"},
      {"<?xml version=\"1.0\"?>\n<html><body/></html>\n",
       "games.dat line 2: the document is <html>, not a <datafile>"},
      {"game ( name g\n rom ( name a size 1 crc 12345678 md5 abc ) )\n",
       "games.dat line 2: the md5 of \"a\" is not 32 hex digits"},
      {"game ( name g\n rom ( name a size 1 crc 12345678 )\n",
       "games.dat line 3: the text ends inside a block"},
      {"game ( name \"g\n\" )\n", "games.dat line 1: a quoted text runs past its line"},
      {"game ( name g rom ( name a crc ) )\n", "games.dat line 1: the field \"crc\" has no value"},
      {"clrmamepro ( name x )\n)\n", "games.dat line 2: \")\" without its \"(\""},
      {"game ( rom ( name a crc 12345678 ) )\n", "games.dat line 1: a set without a name"},
      {"game ( name \"\" rom ( name a crc 12345678 ) )\n",
       "games.dat line 1: a set without a name"},
      {head.substr(0, head.find("<game")) +
           "<game name=\"\"><rom name=\"a\" crc=\"12345678\"/>\n</game>\n",
       "games.dat line 4: a set without a name"},
      {"game ( name g rom ( name \"" + std::string(2000, 'x') + "\" crc 12345678 ) )\n",
       "games.dat line 1: a text longer than 1024 bytes"},
      {"clrmamepro ( name x )\n", "games.dat: holds no entry with checksums"},
      {"", "games.dat: holds no DAT: it is empty"},
  };
  for (const Case& c : cases) {
    Read r = read_bytes(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.why, c.why) << c.text;
    EXPECT_TRUE(r.dat.entries.empty());
  }
}

// An entity declaration stops the reading where it stands, before the
// next one is looked at and before anything is expanded; the document type
// real DATs name is never fetched (there is no network here to fetch it
// from, and the DAT above reads without it).
TEST(DatRead, EntityDeclarationsAreRefusedAtTheFirst) {
  std::string laughs =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE datafile [\n"
      "  <!ENTITY lol \"lol\">\n"
      "  <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
  for (int i = 2; i < 10; ++i)
    laughs += "  <!ENTITY lol" + std::to_string(i) + " \"" + [&] {
      std::string s;
      for (int k = 0; k < 10; ++k) s += "&lol" + std::to_string(i - 1) + ";";
      return s;
    }() + "\">\n";
  laughs +=
      "]>\n<datafile><game name=\"&lol9;\"><rom name=\"a\" crc=\"12345678\"/></game></datafile>\n";
  Read r = read_bytes(laughs);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.why, "games.dat line 3: an entity declaration (\"lol\"): entities are refused");
  // An outside entity: refused as well, never opened.
  r = read_bytes(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [\n<!ENTITY x SYSTEM \"/etc/passwd\">\n]>\n"
      "<datafile><game name=\"&x;\"><rom name=\"a\" crc=\"12345678\"/></game></datafile>\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.why, "games.dat line 3: an entity declaration (\"x\"): entities are refused");
}

// Without the XML reader's library the XML form is refused naming it,
// never a crash.
TEST(DatRead, AMissingXmlLibraryIsNamed) {
  Dat d;
  DatBuilder builder(d);
  XmlDatReader xml(builder);
  std::string why;
  EXPECT_FALSE(xml.start(&why, "libdisklore-no-such-expat.so.1"));
  EXPECT_EQ(why.rfind("the XML reader (libdisklore-no-such-expat.so.1) cannot be opened: ", 0), 0u)
      << why;
}

// A hundred megabytes where a DAT has a few bytes: refused once the piece
// outgrows anything a DAT holds, never held whole.
TEST(DatRead, AHundredMegabytesInOnePieceIsRefused) {
  const std::string huge(100u << 20, 'a');
  Read r = read_bytes("<?xml version=\"1.0\"?>\n<datafile>\n<game name=\"" + huge + "\"/>\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.why.substr(0, 17), "games.dat line 3:") << r.why;
  EXPECT_NE(r.why.find("larger than 4 MB"), std::string::npos) << r.why;
  r = read_bytes("game ( name " + huge + " )");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.why, "games.dat line 1: a word longer than 1024 bytes");
}

}  // namespace
}  // namespace disklore::dat
