// The index of a DAT: an entry is found by what a file gives only when its
// size and every checksum the entry gives agree; by name in any ASCII case.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dat/dat_builder.h"
#include "dat/dat_file.h"
#include "dat/dat_index.h"

namespace disklore::dat {
namespace {

const std::string kA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const std::string kB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
const std::string kM = "cccccccccccccccccccccccccccccccc";

Dat make_dat() {
  Dat d;
  std::string why;
  const std::string text =
      "game ( name one\n"
      " rom ( name \"Disc 1\\Track01.BIN\" size 100 crc 11111111 md5 " +
      kM + " sha1 " + kA +
      " )\n"
      " rom ( name crc_only.bin size 100 crc 11111111 )\n"
      " rom ( name sha_only.bin sha1 " +
      kB +
      " )\n"
      ")\n"
      "game ( name two\n"
      " rom ( name TRACK01.bin size 100 crc 11111111 sha1 " +
      kA +
      " )\n"
      " disk ( name gdl-0001 sha1 " +
      kB +
      " )\n"
      ")\n";
  EXPECT_TRUE(read_dat_bytes(text, "t.dat", d, &why)) << why;
  return d;
}

Sums sums(uint64_t size, uint32_t crc, const std::string& md5, const std::string& sha1) {
  Sums s;
  s.size = size;
  s.crc = crc;
  s.has = kHasSize | kHasCrc;
  if (!md5.empty() && parse_hex(md5, s.md5.data(), s.md5.size())) s.has |= kHasMd5;
  if (!sha1.empty() && parse_hex(sha1, s.sha1.data(), s.sha1.size())) s.has |= kHasSha1;
  return s;
}

TEST(DatIndex, AnEntryIsKnownWhenEveryChecksumItGivesAgrees) {
  const Dat d = make_dat();
  const DatIndex index(d);
  struct Case {
    const char* name;
    Sums s;
    std::vector<uint32_t> known;
  };
  const std::string kOther = "dddddddddddddddddddddddddddddddd";
  const std::vector<Case> cases = {
      // All three agree: the first, the CRC-only one and the second set's.
      {"all agree", sums(100, 0x11111111, kM, kA), {0, 1, 3}},
      // Its MD5 differs: the entries that give an MD5 are not it.
      {"md5 differs", sums(100, 0x11111111, kOther, kA), {1, 3}},
      // Another size: nothing that gives a size.
      {"size differs", sums(101, 0x11111111, kM, kA), {}},
      // Only its CRC-32 known: the entries that give more are not it.
      {"crc alone", sums(100, 0x11111111, "", ""), {1}},
      // An entry that gives only a SHA-1 is known by it, whatever the size;
      // so is a CHD by its data's.
      {"sha1 alone", sums(7, 0x22222222, "", kB), {2, 4}},
      {"nothing agrees", sums(100, 0x33333333, "", ""), {}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got;
    index.known(c.s, got);
    EXPECT_EQ(got, c.known) << c.name;
  }
}

// Every entry gives a SHA-1: a file is looked up by its SHA-1 alone, and
// still known only when the rest agrees too.
TEST(DatIndex, ADatOfSha1sEverywhereIsLookedUpByTheSha1) {
  Dat d;
  std::string why;
  ASSERT_TRUE(read_dat_bytes("game ( name g\n rom ( name a size 100 crc 11111111 sha1 " + kA +
                                 " )\n rom ( name b size 100 sha1 " + kB +
                                 " )\n rom ( name c size 100 crc 11111111 md5 " + kM + " sha1 " +
                                 kB + " ) )\n",
                             "t.dat", d, &why))
      << why;
  const DatIndex index(d);
  struct Case {
    const char* name;
    Sums s;
    std::vector<uint32_t> known;
  };
  for (const Case& c : {Case{"a", sums(100, 0x11111111, "", kA), {0}},
                        Case{"a, another crc", sums(100, 0x22222222, "", kA), {}},
                        Case{"b and c", sums(100, 0x11111111, kM, kB), {1, 2}},
                        Case{"b alone", sums(100, 0x33333333, "", kB), {1}},
                        Case{"no sha1", sums(100, 0x11111111, kM, ""), {}}}) {
    std::vector<uint32_t> got;
    index.known(c.s, got);
    EXPECT_EQ(got, c.known) << c.name;
  }
}

TEST(DatIndex, NamesAreFoundByTheirLastPartInAnyCase) {
  const Dat d = make_dat();
  const DatIndex index(d);
  struct Case {
    const char* name;
    std::vector<uint32_t> named;
  };
  for (const Case& c : {Case{"track01.bin", {0, 3}}, Case{"TRACK01.BIN", {0, 3}},
                        Case{"Disc 1", {}}, Case{"CRC_ONLY.BIN", {1}}, Case{"GDL-0001.CHD", {4}},
                        Case{"gdl-0001", {4}}, Case{"crc_only", {}}, Case{"track01.bi", {}}}) {
    std::vector<uint32_t> got;
    index.named(c.name, got);
    EXPECT_EQ(got, c.named) << c.name;
    const std::optional<uint32_t> first = index.first_named(c.name);
    EXPECT_EQ(first, c.named.empty() ? std::nullopt : std::optional<uint32_t>(c.named.front()))
        << c.name;
  }
}

}  // namespace
}  // namespace disklore::dat
