// KryoFlux stream files of a sector-pattern diskette (a real capture of a
// 360 KB diskette, from a floppy-image library's test set, made by another
// flux reader than KryoFlux's own) decode through the phase-locked loop to
// every sector of the raw image the diskette holds: as the ZIP they came
// in, as a folder of the stream files, and as one of them named alone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/folder_fixture.h"
#include "platform/host/media/disk_opener.h"
#include "platform/host/media/file_medium.h"
#include "platform/host/media/kryoflux.h"
#include "platform/host/media/kryoflux_stream.h"
#include "platform/host/media/unpack.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

using mediatest::compare;
using mediatest::Comparison;
using mediatest::expect_diskette_reads_as;

const std::string& capture() {
  return mediatest::flux_bytes("sector_test_kryoflux_360k.zip");
}
const std::string& raw() {
  return mediatest::flux_bytes("sector_test_360k.img");
}

// The capture's stream files unpacked into `into` by unzip.
void unzip_into(const test::ScratchFolder& into) {
  const std::string zip = into.at("capture.zip");
  into.file("capture.zip", capture());
  ASSERT_EQ(
      std::system(
          ("cd '" + into.path() + "' && mkdir dump && cd dump && unzip -q ../capture.zip").c_str()),
      0);
  std::remove(zip.c_str());
}

TEST(KryofluxDumps, TheZipOfAStreamFileCaptureReadsAsItsRawImage) {
  Unpacked u = unpack(make_memory_medium(capture()));
  ASSERT_TRUE(u.disk) << u.why;
  EXPECT_EQ(u.containers, 1);
  ASSERT_EQ(u.disk->length(), raw().size());
  expect_diskette_reads_as(*u.disk, raw(), "a flux dump is never written");
}

TEST(KryofluxDumps, AFolderOfItsStreamFilesAndOneOfThemNamedAloneReadAsTheDiskette) {
  test::ScratchFolder f;
  unzip_into(f);
  ASSERT_TRUE(is_kryoflux_folder(f.at("dump")));
  for (const std::string& path :
       {f.at("dump"), f.at("dump/track00.0.raw"), f.at("dump/track17.1.raw")}) {
    SCOPED_TRACE(path);
    DiskOpener opener(path);
    std::shared_ptr<Medium> disk = opener.open();
    ASSERT_TRUE(disk) << opener.why();
    EXPECT_EQ(compare(*disk, raw(), 512), (Comparison{720, 0, 0}));
  }
  // Another file among them: a folder drive, not a dump; a stream file
  // named there is still its dump.
  f.file("dump/notes.txt", "read me");
  EXPECT_FALSE(is_kryoflux_folder(f.at("dump")));
  EXPECT_TRUE(stream_files_in(f.at("dump")).empty());
  DiskOpener named(f.at("dump/track20.0.raw"));
  std::shared_ptr<Medium> disk = named.open();
  ASSERT_TRUE(disk) << named.why();
  EXPECT_EQ(compare(*disk, raw(), 512), (Comparison{720, 0, 0}));
}

// A dump with one stream file cut short (zipped by zip(1), and as a
// folder) reads but for that track's sectors; a ZIP whose members are not
// all stream files is no dump (the ZIP reader takes it).
TEST(KryofluxDumps, ATrackCutShortIsUnreadableAndTheRestReads) {
  test::ScratchFolder f;
  unzip_into(f);
  ASSERT_EQ(truncate(f.at("dump/track05.1.raw").c_str(), 2000), 0);
  ASSERT_EQ(std::system(("cd '" + f.at("dump") + "' && zip -q ../cut.zip *.raw").c_str()), 0);
  for (const std::string& path : {f.at("cut.zip"), f.at("dump")}) {
    SCOPED_TRACE(path);
    DiskOpener opener(path);
    std::shared_ptr<Medium> disk = opener.open();
    ASSERT_TRUE(disk) << opener.why();
    EXPECT_EQ(compare(*disk, raw(), 512), (Comparison{711, 9, 0}));
  }
  f.file("dump/notes.txt", "read me");
  ASSERT_EQ(std::system(("cd '" + f.at("dump") + "' && zip -q ../mixed.zip *").c_str()), 0);
  auto mixed = open_file_medium(f.at("mixed.zip"), Access::kRead);
  ASSERT_TRUE(mixed);
  EXPECT_FALSE(is_kryoflux_zip(*mixed));
}

}  // namespace
}  // namespace disklore::media
