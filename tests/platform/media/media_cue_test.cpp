// CD images of raw sectors with their sheets: CUE sheets and their BINs, a
// BIN alone, CloneCD descriptors and their images. The ISO and the raw
// sectors are made by genisoimage and a writer of the published sector
// layout (checked against bchunk); the CloneCD descriptors are written by
// the fixture script from their published layout. Each disc must read as
// the ISO it was made from, byte for byte; a damaged or lying one is
// refused with the reason, or reads only what it holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/drives/image_source.h"
#include "platform/host/media/ccd.h"
#include "platform/host/media/cue.h"
#include "platform/host/media/disk_opener.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

using mediatest::all_bytes;
using mediatest::fixture_bytes;

std::string path_of(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/cue/" + name;
}

TEST(CueSheets, EveryFormReadsAsTheIsoItWasMadeFrom) {
  const std::string& iso = fixture_bytes("cue/disc.iso");
  for (const char* name :
       {"single.cue", "xa.cue", "xa2336.cue", "iso.cue", "mixed.cue", "tracks.cue", "windows.cue",
        "upper.cue", "other.bin", "xa.bin", "disc.ccd", "mixed.ccd"}) {
    mediatest::expect_opens_as_iso(path_of(name), iso);
  }
}

TEST(CueSheets, AreCataloguedAsTheCdRom) {
  for (const char* name : {"mixed.cue", "tracks.cue", "disc.ccd", "other.bin"}) {
    SCOPED_TRACE(name);
    const std::unique_ptr<DiskSource> source = make_image_source(path_of(name));
    ASSERT_TRUE(source->is_disk());
    EXPECT_EQ(source->label(), "RAWCD      ");
  }
}

TEST(CueSheets, RefuseWhatTheyCannotReadAndSayWhy) {
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"sub/dotdot.cue", "the CUE sheet's data file is missing"},
      {"missing.cue", "the CUE sheet's data file is missing"},
      {"twice/twice.cue", "the CUE sheet's data file is missing"},
      {"session2.cue", "a data track in a second session that lies where no second session can"},
      {"past.cue", "the CUE sheet's data track lies past the end of its file"},
      {"huge.cue", "the CUE sheet has a damaged INDEX line"},
  };
  for (const auto& c : cases) mediatest::expect_refused(path_of(c.name), c.why);
}

TEST(CueSheets, ABinCutShortReadsWhatItHolds) {
  DiskOpener opener(path_of("short.cue"));
  const std::shared_ptr<Medium> disk = opener.open();
  ASSERT_TRUE(disk) << opener.why();
  EXPECT_EQ(disk->length(), 40u * 2048);
  EXPECT_TRUE(all_bytes(*disk) == fixture_bytes("cue/disc.iso").substr(0, 40 * 2048));
  char byte;
  EXPECT_FALSE(disk->read(40 * 2048, &byte, 1));
}

TEST(CueSheets, ASheetAwayFromItsFolderOpensNothing) {
  std::string why;
  EXPECT_FALSE(open_cue(mediatest::fixture_medium("cue/single.cue"), nullptr, &why));
  EXPECT_EQ(why, "a CUE sheet away from its files");
  EXPECT_FALSE(open_ccd(mediatest::fixture_medium("cue/disc.ccd"), nullptr, &why));
  EXPECT_EQ(why, "a CloneCD descriptor away from its image");
}

TEST(CueSheets, AreKnownByContentAlone) {
  const struct {
    const char* text;
    bool cue;
  } cases[] = {
      {"FILE a.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", true},
      {"\xEF\xBB\xBFrem x\r\nfile \"a b.bin\" binary\r\n track 1 audio\r\n", true},
      {"FILE a.bin BINARY\nTRACK 01 MODE1/2352\nHELLO\n", false},
      {"TITLE x\nPERFORMER y\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_cue(*make_memory_medium(c.text)), c.cue);
  }
  EXPECT_FALSE(is_cue(*make_memory_medium("FILE a TRACK\n" + std::string(kMaxSheetBytes, ' '))));
}

TEST(CueSheets, NamesAreUtf8ElseCodePage1252) {
  EXPECT_EQ(parse_cue("FILE \"Caf\xC3\xA9.bin\" BINARY\n").files.at(0), "Caf\xC3\xA9.bin");
  EXPECT_EQ(parse_cue("FILE \"Caf\xE9 \x80.bin\" BINARY\n").files.at(0),
            "Caf\xC3\xA9 \xE2\x82\xAC.bin");
}

TEST(CueSheets, IndexesArePositionsInTheirOwnFile) {
  const CueSheet s = parse_cue(fixture_bytes("cue/tracks.cue"));
  ASSERT_TRUE(s.why.empty()) << s.why;
  ASSERT_EQ(s.tracks.size(), 3u);
  EXPECT_EQ(s.tracks[1].file, 1u);
  EXPECT_TRUE(s.tracks[1].data);
  EXPECT_EQ(s.tracks[2].first, 0);
  EXPECT_EQ(s.tracks[2].start, 150);
}

}  // namespace
}  // namespace disklore::media
