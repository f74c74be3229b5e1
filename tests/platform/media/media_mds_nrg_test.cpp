// Alcohol descriptors with their .mdf and Nero images. The ISO is made by
// genisoimage and its raw sectors by a writer of the published sector
// layout; no Debian tool writes the .mds or the .nrg, so the descriptors
// and chunks are written by the fixture script from their published
// layouts (and mdf2iso and nrg2iso, independent converters, give the ISO
// back from them). Each disc must read as the ISO, byte for byte; a
// damaged or lying one is refused with the reason, or reads only what it
// holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/drives/image_source.h"
#include "platform/host/media/disk_opener.h"
#include "platform/host/media/mds.h"
#include "platform/host/media/nrg.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

using mediatest::all_bytes;
using mediatest::fixture_bytes;

std::string path_of(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/mdsnrg/" + name;
}

TEST(AlcoholAndNero, EveryFormReadsAsTheIsoItWasMadeFrom) {
  const std::string& iso = fixture_bytes("mdsnrg/disc.iso");
  for (const char* name : {"m2048.mds", "m2352.mds", "m2448.mds", "maudio.mds", "old.nrg",
                           "new.nrg", "audio.nrg", "old-tao.nrg", "new-tao.nrg", "sub.nrg"}) {
    mediatest::expect_opens_as_iso(path_of(name), iso);
  }
}

TEST(AlcoholAndNero, AreCataloguedAsTheCdRom) {
  for (const char* name : {"m2448.mds", "audio.nrg"}) {
    SCOPED_TRACE(name);
    const std::unique_ptr<DiskSource> source = make_image_source(path_of(name));
    ASSERT_TRUE(source->is_disk());
    EXPECT_EQ(source->label(), "ALCNERO    ");
  }
}

TEST(AlcoholAndNero, RefuseWhatTheyCannotReadAndSayWhy) {
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"missing.mds", "the Alcohol image file is missing"},
      {"cut.mds", "the Alcohol descriptor's sessions lie past its end"},
      {"sessions.mds", "the Alcohol descriptor's tracks lie past its end"},
      {"farmdf.mds", "the Alcohol data track lies past the end of its image"},
      {"chunk.nrg", "a Nero chunk runs past the end of the file"},
      {"pastdao.nrg", "the Nero image's data track lies past its end"},
      {"session2.nrg", "a data track in a second session that lies where no second session can"},
  };
  for (const auto& c : cases) mediatest::expect_refused(path_of(c.name), c.why);
}

TEST(AlcoholAndNero, AnMdfCutShortReadsWhatItHolds) {
  DiskOpener opener(path_of("past.mds"));
  const std::shared_ptr<Medium> disk = opener.open();
  ASSERT_TRUE(disk) << opener.why();
  EXPECT_EQ(disk->length(), 10u * 2048);
  EXPECT_TRUE(all_bytes(*disk) == fixture_bytes("mdsnrg/disc.iso").substr(0, 10 * 2048));
}

TEST(AlcoholAndNero, ANeroImageWithoutItsFooterIsNoNeroImage) {
  EXPECT_TRUE(is_nrg(*mediatest::fixture_medium("mdsnrg/new.nrg")));
  EXPECT_FALSE(is_nrg(*mediatest::fixture_medium("mdsnrg/cut.nrg")));
  EXPECT_FALSE(is_nrg(*make_memory_medium(std::string("NER5\0\0\0\0\0\0\0\0", 12))));
  EXPECT_FALSE(is_nrg(*make_memory_medium(std::string("\0\0\0\0NERO\xFF\0\0\0", 12))));
}

TEST(AlcoholAndNero, ADescriptorAwayFromItsFolderOpensNothing) {
  std::string why;
  EXPECT_FALSE(open_mds(mediatest::fixture_medium("mdsnrg/m2048.mds"), nullptr, &why));
  EXPECT_EQ(why, "an Alcohol descriptor away from its image");
}

}  // namespace
}  // namespace disklore::media
