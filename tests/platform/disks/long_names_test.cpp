// The long names the media store beside the 8.3 names, read as the readers
// give them: VFAT slots written by mtools, Joliet and Rock Ridge trees
// written by genisoimage, a folder's host names; each in code page 437.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "platform/fat_support.h"
#include "platform/folder_fixture.h"
#include "platform/host/disks/long_names.h"
#include "platform/host/drives/folder_source.h"
#include "platform/host/drives/image_source.h"
#include "platform/host/fat/fat_source.h"
#include "platform/host/fat/long_name.h"

namespace disklore {
namespace {

using fattest::fixture;

// The long name of every entry, by its path ("\\DIR\\NAME.EXT").
std::map<std::string, std::string> long_names(DiskSource& src) {
  std::map<std::string, std::string> out;
  for (const fattest::Walked& w : fattest::walk(src)) out[w.path] = w.entry.long_name;
  return out;
}

const std::string kUber =
    "\x9A"
    "ber Caf\x82.doc";  // "Über Café.doc" in code page 437

TEST(LongNames, VfatSlotsGiveTheNameMcopyWasGiven) {
  auto src = make_fat_source(fixture("ln_vfat.img"));
  const auto names = long_names(*src);
  EXPECT_EQ(names.at("\\MYLONG~1.TXT"), "My Long Document Name.txt");
  EXPECT_EQ(names.at("\\LONGFO~1"), "Long Folder Name");
  EXPECT_EQ(names.at("\\LONGFO~1\\ANOTHE~1.TEX"), "Another Long File.text");
  EXPECT_EQ(names.at("\\EURURO~1.TXT"), "?uro Price.txt") << "no euro sign in code page 437";
  EXPECT_EQ(names.at("\\DESCRIPT.ION"), "") << "an 8.3 name has no long-name slots";
  EXPECT_EQ(names.at("\\LONGFO~1\\.."), "");
  bool uber = false;
  for (const auto& [path, name] : names) uber = uber || name == kUber;
  EXPECT_TRUE(uber) << "accented letters kept in code page 437";
}

TEST(LongNames, VfatSlotsOfAnotherEntryAreNotItsName) {
  // A DOS program renamed the entry and left the slots: their checksum is
  // that of the old name, so they name nothing.
  fattest::ImageCopy copy("ln_vfat.img");
  const uint64_t at = fattest::slot_offset(copy.path(), "MYLONG~1TXT");
  fattest::write_at(copy.path(), at, "RENAMED TXT", 11);
  auto src = make_fat_source(copy.path());
  const auto names = long_names(*src);
  EXPECT_EQ(names.at("\\RENAMED.TXT"), "");
  EXPECT_EQ(names.at("\\LONGFO~1"), "Long Folder Name") << "the next run is whole";
  EXPECT_EQ(names.count("\\MYLONG~1.TXT"), 0u);
}

TEST(LongNames, VfatRunsWithAGapOrOutOfOrderNameNothing) {
  // A name of two slots, "ABCDEFGHIJKLMNOPQ" (13 + 4 characters), then its
  // entry; cut one way or another.
  uint8_t entry[32] = {};
  std::memcpy(entry, "ABCDEF~1TXT", 11);
  const uint8_t sum = fat::name_checksum(entry);
  auto slot = [&](uint8_t order, const char* part) {
    std::array<uint8_t, 32> s{};
    s[0] = order;
    s[0x0B] = 0x0F;
    s[0x0D] = sum;
    const uint8_t where[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    bool ended = false;
    for (int i = 0; i < 13; ++i) {
      uint16_t u = ended ? 0xFFFF : static_cast<uint8_t>(part[i]);
      if (!ended && part[i] == '\0') ended = true;
      s[where[i]] = static_cast<uint8_t>(u & 0xFF);
      s[where[i] + 1] = static_cast<uint8_t>(u >> 8);
    }
    return s;
  };
  const auto second = slot(0x42, "NOPQ");
  const auto first = slot(0x01, "ABCDEFGHIJKLM");
  fat::LongNameSlots whole;
  whole.take(second.data());
  whole.take(first.data());
  EXPECT_EQ(whole.finish(entry), "ABCDEFGHIJKLMNOPQ");
  fat::LongNameSlots gap;  // the slot nearest the entry is missing
  gap.take(second.data());
  EXPECT_EQ(gap.finish(entry), "");
  fat::LongNameSlots reversed;
  reversed.take(first.data());
  reversed.take(second.data());
  EXPECT_EQ(reversed.finish(entry), "");
  fat::LongNameSlots broken;  // a deleted slot between them
  broken.take(second.data());
  broken.drop();
  broken.take(first.data());
  EXPECT_EQ(broken.finish(entry), "");
}

TEST(LongNames, CodePage437OfUcs2AndUtf8) {
  struct Case {
    std::u16string ucs2;
    std::string cp437;
  };
  const Case cases[] = {
      {u"plain.txt", "plain.txt"},
      {u"\u00FCber",
       "\x81"
       "ber"},
      {u"\u20AC5", "?5"},
      {u"a\U0001F600b", "a?b"},  // one character beyond UCS-2, as a surrogate pair
      {u"tab\there", "tab?here"},
      {u"\u2591\u00E9", "\xB0\x82"},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437_from_ucs2(c.ucs2), c.cp437);
  EXPECT_EQ(cp437_from_utf8("\xC3\xBC"
                            "ber"),
            "\x81"
            "ber");
  EXPECT_EQ(cp437_from_utf8("bad\xFF"
                            "byte"),
            "bad?byte");
  EXPECT_EQ(cp437_from_utf8("\xE2\x82\xAC"), "?");
}

// A UTF-8 name keeps its ASCII bytes, control bytes too, so that a reader
// can refuse a name holding one (an archive's member names); the other
// characters are their code page 437 bytes, or "?".
TEST(LongNames, Utf8NamesKeepTheirControlBytes) {
  struct Case {
    std::string utf8, cp437;
  };
  const Case cases[] = {
      {"A\x01"
       "B",
       "A\x01"
       "B"},
      {"tab\there", "tab\there"},
      {"ESC\x1B[2J", "ESC\x1B[2J"},
      {"DEL\x7F", "DEL\x7F"},
      {std::string("NUL\0X", 5), std::string("NUL\0X", 5)},
      {"caf\xC3\xA9", "caf\x82"},
      {"\xE2\x98\xBA", "?"},        // the glyph 01h shows, no character of the code page
      {"\xC2\x85", "?"},            // a C1 control
      {"\xC0\x81", "??"},           // an overlong form of 01h: two stray bytes
      {"\xE2\x82", "??"},           // cut short
      {"\xF0\x9F\x98\x80!", "?!"},  // beyond UCS-2
  };
  for (const Case& c : cases) EXPECT_EQ(cp437_from_utf8(c.utf8), c.cp437) << c.utf8;
}

TEST(LongNames, JolietNamesByWhereTheDataLies) {
  auto src = make_image_source(fixture("ln_joliet.iso"));
  const auto names = long_names(*src);
  EXPECT_EQ(names.at("\\A_VERY_L.TXT"), "A Very Long CD File Name.txt");
  EXPECT_EQ(names.at("\\SHORT.TXT"), "SHORT.TXT");
  EXPECT_EQ(names.at("\\LONG_DIR\\INNER_FI.TXT"), "Inner File Name.txt");
  EXPECT_EQ(names.at("\\EMPTY_FI.TXT"), "") << "no data: nothing to find it by";
  EXPECT_EQ(names.at("\\LONG_DIR"), "") << "a directory has no data to find it by";
  bool uber = false;
  for (const auto& [path, name] : names) uber = uber || name == kUber;
  EXPECT_TRUE(uber);
}

TEST(LongNames, RockRidgeNamesOnADiscWithoutJoliet) {
  auto src = make_image_source(fixture("ln_rr.iso"));
  const auto names = long_names(*src);
  EXPECT_EQ(names.at("\\A_VERY_L.TXT"), "A Very Long CD File Name.txt");
  EXPECT_EQ(names.at("\\EMPTY_FI.TXT"), "Empty File.txt");
  EXPECT_EQ(names.at("\\LONG_DIR"), "Long Directory");
  EXPECT_EQ(names.at("\\LONG_DIR\\INNER_FI.TXT"), "Inner File Name.txt");
  EXPECT_EQ(names.at("\\LONG_DIR\\.."), "");
}

TEST(LongNames, JolietBeforeRockRidge) {
  auto src = make_image_source(fixture("ln_both.iso"));
  const auto names = long_names(*src);
  const std::string whole =
      "Seventy Characters Long Name Of A File That Joliet Cannot Hold All.txt";
  bool joliet = false, rock_ridge = false;
  for (const auto& [path, name] : names) {
    joliet = joliet || name == whole.substr(0, 64);
    rock_ridge = rock_ridge || name == whole;
  }
  EXPECT_TRUE(joliet) << "the Joliet tree keeps 64 characters";
  EXPECT_FALSE(rock_ridge);
  EXPECT_EQ(names.at("\\EMPTY_FI.TXT"), "Empty File.txt") << "Rock Ridge where Joliet cannot tell";
}

TEST(LongNames, DiscsWithoutEitherHaveNone) {
  auto src = make_image_source(fixture("iso_nested.iso"));
  for (const auto& [path, name] : long_names(*src)) EXPECT_EQ(name, "") << path;
}

TEST(LongNames, FolderHostNames) {
  test::ScratchFolder f;
  f.file("My Long Document Name.txt", "x");
  f.file("README.TXT", "x");
  f.file("readme.me", "x");
  f.file(
      "\xC3\x9C"
      "ber.txt",
      "x");
  FolderSource src(f.path(), std::nullopt);
  const auto names = long_names(src);
  EXPECT_EQ(names.at("\\MYLONG~1.TXT"), "My Long Document Name.txt");
  EXPECT_EQ(names.at("\\README.TXT"), "") << "the host name is the 8.3 name";
  EXPECT_EQ(names.at("\\README.ME"), "readme.me");
  EXPECT_EQ(names.at("\\_BER~1.TXT"),
            "\x9A"
            "ber.txt");
}

}  // namespace
}  // namespace disklore
