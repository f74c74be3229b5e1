// The find's matching of a shelf's files and images against DATs: known,
// bad, unknown and missing, in each of the three formats.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dat/dat_builder.h"
#include "dat/dat_file.h"
#include "find/find_dat.h"

namespace disklore {
namespace {

const std::string kSha = "5d2d6c4c4d3f5f6cd4b2e9c9a3b5c2b0e6e1f0a1";
const std::string kMd5 = "0123456789abcdef0123456789abcdef";

DatShelf shelf_of(const std::vector<std::string>& texts) {
  DatShelf shelf;
  for (const std::string& t : texts) {
    dat::Dat d;
    std::string why;
    EXPECT_TRUE(dat::read_dat_bytes(t, "x.dat", d, &why)) << why;
    shelf.add(std::move(d));
  }
  return shelf;
}

dat::Sums sums(uint64_t size, uint32_t crc, const std::string& sha1 = "") {
  dat::Sums s;
  s.size = size;
  s.crc = crc;
  s.has = dat::kHasSize | dat::kHasCrc;
  if (!sha1.empty() && dat::parse_hex(sha1, s.sha1.data(), s.sha1.size())) s.has |= dat::kHasSha1;
  return s;
}

const std::string kBoy =
    "clrmamepro ( name \"Game Boy\" )\n"
    "game ( name \"Tetris (World)\" rom ( name \"Tetris (World).gb\" size 32768 crc 46df91ad "
    "sha1 " +
    kSha +
    " ) )\n"
    "game ( name \"Dr. Mario\" rom ( name DRMARIO.GB size 65536 crc 00000001 ) )\n"
    "game ( name \"Two\" rom ( name a.bin size 3 crc 0000000a ) rom ( name b.bin size 3 crc "
    "0000000b ) )\n";
const std::string kOther =
    "clrmamepro ( name Other )\n"
    "game ( name Clone rom ( name tetris.gb size 32768 crc 46df91ad ) )\n";

struct DatShelfMatch : ::testing::Test {
  DatShelf shelf = shelf_of({kBoy, kOther});
  std::vector<DatItem> items = {
      {false, "GAMES", "\\ROMS", "TETRIS.GB", sums(32768, 0x46df91ad, kSha)},
      {false, "GAMES", "\\ROMS", "DRMARIO.GB", sums(65536, 0x12345678)},
      {false, "GAMES", "\\", "README.TXT", sums(10, 0x99)},
      {true, "GAMES", "", "games.img", sums(3, 0xa)},
      {true, "HARD", "", "B.BIN:2", sums(4, 0x44), 7},
      {false, "GAMES", "\\", "NOSUMS.TXT", dat::Sums{}},
  };
  std::string run(FindFormat format, std::vector<std::vector<bool>>* found = nullptr) {
    DatRecordWriter w(format, false, ScreenCharset::kUtf8);
    DatMatches m;
    match_items(shelf, items, "cats/G.DIR", w, true, m);
    if (found) {
      found->assign(shelf.size(), {});
      for (size_t d = 0; d < shelf.size(); ++d) {
        (*found)[d].assign(shelf.dat(d).entries.size(), false);
        for (uint32_t e : m.known[d]) (*found)[d][e] = true;
      }
    }
    return w.header() + m.text;
  }
};

TEST_F(DatShelfMatch, EachItemIsKnownBadOrUnknown) {
  EXPECT_EQ(run(FindFormat::kListing),
            "Status   Catalogue  Disk volume:File  DAT > set > entry\n"
            "known    cats/G.DIR  GAMES:\\ROMS\\TETRIS.GB  Game Boy > Tetris (World) > Tetris "
            "(World).gb\n"
            "known    cats/G.DIR  GAMES:\\ROMS\\TETRIS.GB  Other > Clone > tetris.gb\n"
            "bad      cats/G.DIR  GAMES:\\ROMS\\DRMARIO.GB  Game Boy > Dr. Mario > DRMARIO.GB\n"
            "unknown  cats/G.DIR  GAMES:\\README.TXT\n"
            "known    cats/G.DIR  GAMES:games.img (image)  Game Boy > Two > a.bin\n"
            "bad      cats/G.DIR  HARD:B.BIN:2 (image)  Game Boy > Two > b.bin\n");
  EXPECT_EQ(run(FindFormat::kCsv),
            "status,dat,set,entry,catalogue,disk,path,name\r\n"
            "known,Game Boy,Tetris (World),Tetris (World).gb,cats/G.DIR,GAMES,\\ROMS,TETRIS.GB\r\n"
            "known,Other,Clone,tetris.gb,cats/G.DIR,GAMES,\\ROMS,TETRIS.GB\r\n"
            "bad,Game Boy,Dr. Mario,DRMARIO.GB,cats/G.DIR,GAMES,\\ROMS,DRMARIO.GB\r\n"
            "unknown,,,,cats/G.DIR,GAMES,\\,README.TXT\r\n"
            "known,Game Boy,Two,a.bin,cats/G.DIR,GAMES,,games.img\r\n"
            "bad,Game Boy,Two,b.bin,cats/G.DIR,HARD,,B.BIN:2\r\n");
  const std::string json = run(FindFormat::kJson);
  EXPECT_NE(json.find("{\"status\":\"unknown\",\"dat\":null,\"set\":null,\"entry\":null,"
                      "\"catalogue\":\"cats/G.DIR\",\"disk\":\"GAMES\",\"path\":\"\\\\\","
                      "\"name\":\"README.TXT\"}\n"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"path\":null,\"name\":\"games.img\"}\n"), std::string::npos) << json;
}

TEST_F(DatShelfMatch, TheMissingAreTheEntriesNothingIs) {
  std::vector<std::vector<bool>> found;
  run(FindFormat::kListing, &found);
  DatRecordWriter w(FindFormat::kCsv, false, ScreenCharset::kUtf8);
  std::string out;
  write_missing(shelf, found, w, [&](const std::string& t) { out += t; });
  // Dr. Mario's dump here is bad: its entry is still missing; of the set
  // Two, b.bin alone.
  EXPECT_EQ(out,
            "missing,Game Boy,Dr. Mario,DRMARIO.GB,,,,\r\n"
            "missing,Game Boy,Two,b.bin,,,,\r\n");
}

// Texts from outside on a terminal: a DAT's names and a catalogue's
// show as characters, never as the terminal's commands.
TEST_F(DatShelfMatch, OnATerminalTextsFromOutsideCannotDriveIt) {
  DatShelf evil =
      shelf_of({"clrmamepro ( name \"\x1b]0;owned\x07\" )\n"
                "game ( name g rom ( name \"a\x1b[2J\" size 1 crc 00000001 ) )\n"});
  std::vector<DatItem> one = {{false, "D\x1b", "\\", "X", sums(1, 1)}};
  DatRecordWriter w(FindFormat::kListing, true, ScreenCharset::kAscii);
  DatMatches m;
  match_items(evil, one, "c\x1b.DIR", w, true, m);
  EXPECT_EQ(m.text, "known    c?.DIR  D?:\\X  ?]0;owned? > g > a?[2J\n");
}

}  // namespace
}  // namespace disklore
