// Discs and diskettes as collectors keep them (tests/fixtures/media_cd_sets.sh):
// Redump-style sets of a CUE sheet and its BINs in ZIP and 7z archives,
// single images compressed by xz, bzip2, gzip and 7z, each made by its own
// tool, and a disc of music with its data in a second session. Each must
// read as the plain image it was made from, byte for byte; a stream is
// unpacked only as far as it is read, and one cut or damaged is a damaged
// disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/host/archives/helper_library.h"
#include "platform/host/drives/image_source.h"
#include "platform/host/media/disk_opener.h"
#include "platform/host/media/file_medium.h"
#include "platform/host/media/xz_bzip2.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

using mediatest::all_bytes;
using mediatest::fixture_bytes;

std::string path_of(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/cdsets/" + name;
}

UnpackHelp helper() {
  return UnpackHelp{std::make_shared<archives::HelperLibrary>(DISKLORE_UNPACK_BINARY)};
}

// A file medium that counts the bytes read from it.
class Counted : public Medium {
 public:
  Counted(std::unique_ptr<Medium> in, uint64_t* read) : in_(std::move(in)), read_(read) {}
  uint64_t length() const override { return in_->length(); }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    *read_ += n;
    return in_->read(offset, buffer, n);
  }

 private:
  std::unique_ptr<Medium> in_;
  uint64_t* read_;
};

TEST(CdSets, EveryFormReadsAsThePlainImageItWasMadeFrom) {
  const struct {
    const char* name;
    const char* twin;
  } cases[] = {
      {"set.zip", "disc.iso"},      {"set-stored.zip", "disc.iso"}, {"set-folder.zip", "disc.iso"},
      {"set.7z", "disc.iso"},       {"Set.cue", "disc.iso"},        {"disc.iso.xz", "disc.iso"},
      {"disc.iso.bz2", "disc.iso"}, {"disc.iso.gz", "disc.iso"},    {"disc.7z", "disc.iso"},
      {"fd.img.xz", "fd.img"},      {"fd.img.bz2", "fd.img"},       {"fd.7z", "fd.img"},
      {"fd-imd.7z", "fd.img"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& twin = fixture_bytes(std::string("cdsets/") + c.twin);
    DiskOpener opener(path_of(c.name), nullptr, helper());
    const std::shared_ptr<Medium> disk = opener.open();
    ASSERT_TRUE(disk) << opener.why();
    EXPECT_EQ(disk->length(), twin.size());
    // Backwards first: a read behind what was unpacked is served from it.
    char last[2048];
    ASSERT_TRUE(disk->read(twin.size() - sizeof last, last, sizeof last));
    EXPECT_EQ(std::string(last, sizeof last), twin.substr(twin.size() - sizeof last));
    EXPECT_TRUE(all_bytes(*disk, 2048 * 3 + 100) == twin);
  }
}

TEST(CdSets, AreCataloguedAsTheDiscAndTheDiskette) {
  for (const char* name : {"set.zip", "set-folder.zip", "disc.iso.xz", "disc.iso.bz2"}) {
    SCOPED_TRACE(name);
    const std::unique_ptr<DiskSource> source = make_image_source(path_of(name));
    ASSERT_TRUE(source->is_disk());
    EXPECT_EQ(source->label(), "CDSET      ");
  }
  const std::unique_ptr<DiskSource> fd = make_image_source(path_of("fd.img.xz"));
  ASSERT_TRUE(fd->is_disk());
  EXPECT_EQ(fd->label(), "PACKEDFD   ");
}

TEST(CdSets, AStreamIsUnpackedOnlyAsFarAsItIsRead) {
  for (const char* name : {"big-set.zip", "big.iso.xz", "big.7z"}) {
    SCOPED_TRACE(name);
    uint64_t read = 0;
    DiskOpener opener(
        path_of(name),
        [&read](const std::string& p, Access a) {
          return std::make_unique<Counted>(open_file_medium(p, a), &read);
        },
        helper());
    const std::shared_ptr<Medium> disk = opener.open();
    ASSERT_TRUE(disk) << opener.why();
    char sector[2048];
    for (uint64_t s = 16; s < 24; ++s) ASSERT_TRUE(disk->read(s * 2048, sector, sizeof sector));
    struct stat st;
    ASSERT_EQ(::stat(path_of(name).c_str(), &st), 0);
    // The volume descriptors lie in the first 50 KB of a disc of 6 MB of
    // noise, which compresses to about as much.
    EXPECT_LT(read, static_cast<uint64_t>(st.st_size) / 4);
  }
}

TEST(CdSets, BombsStayWithinTheirBounds) {
  // bzip2 is unpacked whole: held to the largest image allowed.
  std::string why;
  InflateLimits limits;
  limits.max_output = 16u << 20;
  EXPECT_FALSE(open_bzip2(mediatest::fixture_medium("cdsets/bomb.bz2"), &why, limits));
  EXPECT_EQ(why, "a compressed image too large to decompress");
  // xz is unpacked as it is read: a disk of the length its index gives,
  // whose first sectors read without the rest.
  std::unique_ptr<Medium> disk = open_xz(mediatest::fixture_medium("cdsets/bomb.xz"), &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_EQ(disk->length(), 100000000u);
  EXPECT_TRUE(disk->unpacks_as_read());
  EXPECT_TRUE(mediatest::reads_as(*disk, 0, 65536, 0));
}

TEST(CdSets, WithoutAHelperA7zFileIsNoDiskAndSaysWhy) {
  mediatest::expect_refused(path_of("set.7z"), "a 7z file, and no archive helper to read it");
}

TEST(CdSets, CutOrDamagedStreamsAreDamagedDisks) {
  mediatest::expect_refused(path_of("set-cut.zip"), "a damaged or cut ZIP file");
  mediatest::expect_refused(path_of("disc-cut.iso.xz"), "a damaged or cut xz file");
  mediatest::expect_refused(path_of("disc-cut.iso.bz2"), "a damaged or cut bzip2 file");
  for (const char* name : {"set-broken.zip", "disc-broken.iso.xz", "fd-cut.img.bz2"}) {
    SCOPED_TRACE(name);
    DiskOpener opener(path_of(name));
    const std::shared_ptr<Medium> disk = opener.open();
    ASSERT_TRUE(disk) << opener.why();
    const std::string& raw =
        fixture_bytes(std::string("cdsets/") + (name[0] == 'f' ? "fd.img" : "disc.iso"));
    EXPECT_LE(disk->length(), raw.size());
    // What comes before the damage reads as it should, what the stream
    // cannot give past it fails. (A deflate or xz stream is checked at its
    // end only: the bytes it gives just before the damage is found are
    // its own guess.)
    const mediatest::Comparison c = mediatest::compare(*disk, raw, 2048);
    EXPECT_GE(c.same, 32u);
    EXPECT_TRUE(c.unreadable > 0 || disk->length() < raw.size()) << "the disk not whole";
    EXPECT_LE(c.different, 1u) << "a damaged byte of stored data";
    if (std::string(name) == "fd-cut.img.bz2") {
      EXPECT_EQ(c.different, 0u);
    }
  }
}

TEST(CdSets, ADataTrackInASecondSessionReadsAtItsDiscAddress) {
  const std::string& iso = fixture_bytes("cdsets/cdx.iso");
  constexpr uint64_t kStart = uint64_t{11700} * 2048;
  // The CloneCD, Alcohol and Nero descriptors are written by the fixture
  // script from their published layouts, no Debian tool writing them.
  for (const char* name : {"cdx.cue", "cdx2048.cue", "cdx.zip", "cdx.ccd", "cdx-nolba.ccd",
                           "cdx.mds", "cdx.nrg", "cdx-tao.nrg", "cdx.chd"}) {
    SCOPED_TRACE(name);
    DiskOpener opener(path_of(name));
    const std::shared_ptr<Medium> disk = opener.open();
    ASSERT_TRUE(disk) << opener.why();
    ASSERT_EQ(disk->length(), kStart + iso.size());
    std::string at(iso.size(), '\0');
    ASSERT_TRUE(disk->read(kStart, at.data(), at.size()));
    EXPECT_TRUE(at == iso);
    const std::unique_ptr<DiskSource> source = make_image_source(path_of(name));
    ASSERT_TRUE(source->is_disk());
    EXPECT_EQ(source->label(), "CDEXTRA    ");
  }
}

TEST(CdSets, AChangedBinBesideItsSheetIsReadAfresh) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/cdsets_test_XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl;
  for (const char* name : {"Set.cue", "Set (Track 1).bin", "Set (Track 2).bin"})
    fs::copy_file(path_of(name), dir + "/" + name);
  DiskOpener opener(dir + "/Set.cue");
  const std::shared_ptr<Medium> first = opener.open();
  ASSERT_TRUE(first) << opener.why();
  EXPECT_EQ(opener.open(), first) << "nothing changed: the disk kept";
  // The data BIN rewritten (a new file, the sheet untouched).
  fs::copy_file(path_of("Set (Track 2).bin"), dir + "/Set (Track 1).bin",
                fs::copy_options::overwrite_existing);
  const std::shared_ptr<Medium> second = opener.open();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  char sector[2048];
  ASSERT_TRUE(second->read(16 * 2048, sector, sizeof sector));
  EXPECT_NE(std::string(sector, 6),
            "\x01"
            "CD001")
      << "the new BIN holds music";
  fs::remove_all(dir);
}

TEST(CdSets, ABinPutBesideItsSheetLaterIsFound) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/cdsets_test_XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl;
  fs::copy_file(path_of("Set.cue"), dir + "/Set.cue");
  DiskOpener opener(dir + "/Set.cue");
  EXPECT_FALSE(opener.open());
  EXPECT_EQ(opener.why(), "the CUE sheet's data file is missing");
  // Put there later (in another case of letters, as a copy from a disc
  // of another system may come), the sheet untouched.
  fs::copy_file(path_of("Set (Track 1).bin"), dir + "/set (track 1).bin");
  const std::shared_ptr<Medium> disk = opener.open();
  ASSERT_TRUE(disk) << opener.why();
  EXPECT_EQ(opener.open(), disk) << "nothing changed since: the disk kept";
  // A second name of that spelling makes the sheet's name match two.
  fs::copy_file(path_of("Set (Track 1).bin"), dir + "/SET (TRACK 1).BIN");
  EXPECT_FALSE(opener.open());
  EXPECT_EQ(opener.why(), "the CUE sheet's data file is missing");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace disklore::media
