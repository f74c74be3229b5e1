// Adding disks on a drive with the drive map's word "checksums", through
// the real drive layer: every file's CRC32, MD5 and SHA-1 are those that
// rhash, md5sum and sha1sum give for the same bytes, on a FAT diskette
// made by mtools, a CD-ROM image by genisoimage, a folder, a ZIP member
// with "archives", a gzipped image and a CUE set; and a drive without the
// word reads no byte of any file.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "indexing/diskadd.h"
#include "integration/media_drives.h"
#include "integration/real_drives.h"
#include "platform/folder_fixture.h"
#include "platform/host/drives/host_drives.h"
#include "platform/host/media/disk_opener.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

std::string run(const std::string& cmd) {
  std::string text;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) text += buf;
  if (p) pclose(p);
  return text;
}

// "crc32 md5 sha1" of a host file by rhash, checked against md5sum and
// sha1sum.
std::string rhash_of(const std::string& path) {
  std::string line = run("rhash --printf='%c %m %h' '" + path + "'");
  const std::string md5 = run("md5sum '" + path + "'").substr(0, 32);
  const std::string sha1 = run("sha1sum '" + path + "'").substr(0, 40);
  EXPECT_EQ(line.substr(9, 32), md5) << path;
  EXPECT_EQ(line.substr(42, 40), sha1) << path;
  return line;
}

std::string sums_text(const Sums& s) {
  return sum_hex(s, SumKind::kCrc32) + " " + sum_hex(s, SumKind::kMd5) + " " +
         sum_hex(s, SumKind::kSha1);
}

// Bytes that no two files share: `n` of them from `seed`.
std::string noise(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

struct ChecksumsAdd : ::testing::Test {
  ChecksumsAdd() {
    folder.dir("src");
    folder.dir("src/SUB");
    folder.file("src/EMPTY.TXT", "");
    folder.file("src/SMALL.TXT", "hello\n");
    // Longer than a chunk of the engine, and not a whole number of them.
    folder.file("src/BIG.BIN", noise(700001, 1));
    folder.file("src/SUB/DEEP.DAT", noise(70000, 2));
  }
  std::unique_ptr<HostDrives> drives(const std::string& map) {
    return folder_drives(map, folder.path(), clock, console);
  }
  std::string add(Drives& d) {
    t = std::make_unique<TestPlatform>("", &d);
    t->make_tables();
    t->console.feed("<space>x");
    diskadd(t->ctx);
    return t->out();
  }
  // Each file of the catalogue with checksums, "\\PATH\\NAME.EXT" to its text.
  std::map<std::string, std::string> file_sums() const {
    std::map<std::string, std::string> out;
    const Database& db = t->ctx.db;
    for (uint16_t f = 0; f < db.nf; ++f) {
      const FileRec& r = db.file(f);
      std::string path = r.subdir == 0 ? "" : db.dirnames[r.subdir]->str();
      path += "\\" + std::string(r.name_sv());
      if (!r.ext_sv().empty()) path += "." + std::string(r.ext_sv());
      const Sums* s = db.sums.file(r);
      out[path] = s ? sums_text(*s) : "none";
    }
    return out;
  }
  std::map<std::string, std::string> source_sums() const {
    return {{"\\BIG.BIN", rhash_of(folder.at("src/BIG.BIN"))},
            {"\\EMPTY.TXT", rhash_of(folder.at("src/EMPTY.TXT"))},
            {"\\SMALL.TXT", rhash_of(folder.at("src/SMALL.TXT"))},
            {"\\SUB\\DEEP.DAT", rhash_of(folder.at("src/SUB/DEEP.DAT"))}};
  }
  std::vector<std::string> images() const {
    std::vector<std::string> out;
    for (const ImageSums& i : t->ctx.db.sums.images(t->ctx.db.disk(0)))
      out.push_back(i.name + " " + std::to_string(i.size) + " " + sums_text(i.sums));
    return out;
  }
  std::string image_line(const std::string& name, const std::string& path) const {
    return name + " " + std::to_string(std::filesystem::file_size(path)) + " " + rhash_of(path);
  }
  void make_fat(const std::string& image) const {
    const std::string src = folder.at("src");
    ASSERT_EQ(
        std::system(("MTOOLS_SKIP_CHECK=1 mformat -C -f 1440 -v SUMS -i '" + image +
                     "' :: && MTOOLS_SKIP_CHECK=1 mcopy -s -i '" + image + "' '" + src + "'/* ::")
                        .c_str()),
        0);
  }
  ScratchFolder folder;
  FixedClock clock;
  FakeBreak breaks;
  ScriptedConsole console{breaks};
  std::unique_ptr<TestPlatform> t;
};

TEST_F(ChecksumsAdd, AFatDisketteMadeByMtools) {
  const std::string image = folder.at("sums.img");
  make_fat(image);
  std::unique_ptr<HostDrives> host = drives("A: " + image + " checksums\n");
  ASSERT_TRUE(host->diagnostics().empty());
  const std::string out = add(host->drives());
  EXPECT_EQ(out.find("read in full"), std::string::npos) << out;
  EXPECT_EQ(file_sums(), source_sums());
  EXPECT_EQ(images(), std::vector<std::string>{image_line("sums.img", image)});
  EXPECT_TRUE(check_invariants(t->ctx.db, nullptr));
}

TEST_F(ChecksumsAdd, ACdImageMadeByGenisoimageAndItsCueSet) {
  const std::string iso = folder.at("sums.iso");
  ASSERT_EQ(std::system(
                ("genisoimage -quiet -V SUMS -o '" + iso + "' '" + folder.at("src") + "'").c_str()),
            0);
  std::unique_ptr<HostDrives> host = drives("A: " + iso + " checksums\n");
  add(host->drives());
  EXPECT_EQ(file_sums(), source_sums());
  EXPECT_EQ(images(), std::vector<std::string>{image_line("sums.iso", iso)});
  // The same bytes as the BIN of a CUE set: the sheet first, then the BIN.
  std::filesystem::copy_file(iso, folder.at("GAME.BIN"));
  const std::string cue = folder.at("GAME.CUE");
  folder.file("GAME.CUE",
              "FILE \"GAME.BIN\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
  host = drives("A: " + cue + " checksums\n");
  add(host->drives());
  EXPECT_EQ(file_sums(), source_sums());
  EXPECT_EQ(images(), (std::vector<std::string>{image_line("GAME.CUE", cue),
                                                image_line("GAME.BIN", folder.at("GAME.BIN"))}));
  // A sheet that names its BIN twice lists it once: the checksums file
  // tells a disk's images apart by name and size.
  folder.file("GAME.CUE",
              "FILE \"GAME.BIN\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"
              "FILE \"GAME.BIN\" BINARY\n  TRACK 02 MODE1/2048\n    INDEX 01 00:00:00\n");
  host = drives("A: " + cue + " checksums\n");
  add(host->drives());
  EXPECT_EQ(images(), (std::vector<std::string>{image_line("GAME.CUE", cue),
                                                image_line("GAME.BIN", folder.at("GAME.BIN"))}));
}

// A gzipped diskette: the image inside first, then the file as it lies.
TEST_F(ChecksumsAdd, AContainerGivesTheImageInsideAndItself) {
  const std::string image = folder.at("disk.img");
  make_fat(image);
  ASSERT_EQ(std::system(("gzip -k '" + image + "'").c_str()), 0);
  std::unique_ptr<HostDrives> host = drives("A: " + image + ".gz checksums\n");
  add(host->drives());
  EXPECT_EQ(file_sums(), source_sums());
  EXPECT_EQ(images(), (std::vector<std::string>{image_line("disk.img", image),
                                                image_line("disk.img.gz", image + ".gz")}));
}

// A CHD (made by chdman) also gives the SHA-1 of its data and metadata
// that its header holds, as chdman info shows it and the collectors' lists
// of CHDs name it: that SHA-1 alone, with the length of the disk inside,
// after the image inside and the file as it lies; a CD and a hard disk
// alike.
TEST_F(ChecksumsAdd, ACompressedDiskGivesItsHeaderSha1) {
  struct Case {
    std::string file, name;
  };
  for (const Case& c : {Case{"cd.chd", "cd.chd"}, Case{"hd_zlib.chd", "hd_zlib.chd"}}) {
    SCOPED_TRACE(c.file);
    const std::string chd = std::string(DISKLORE_FIXTURES) + "/chd/" + c.file;
    const std::string info = run("chdman info -i '" + chd + "'");
    const size_t sha1_at = info.find("\nSHA1:");
    ASSERT_NE(sha1_at, std::string::npos) << info;
    const std::string sha1 = info.substr(info.find_first_not_of(' ', sha1_at + 6), 40);
    std::string logical = info.substr(info.find("Logical size:") + 13);
    logical = logical.substr(0, logical.find(" bytes"));
    std::erase_if(logical, [](char ch) { return ch == ' ' || ch == ','; });
    std::unique_ptr<HostDrives> host = drives("A: " + chd + " checksums\n");
    add(host->drives());
    const std::vector<std::string> got = images();
    ASSERT_EQ(got.size(), 3u) << t->out();
    EXPECT_EQ(got[1], image_line(c.name, chd));
    EXPECT_EQ(got[2], c.name + " " + logical + "   " + sha1);
  }
}

// A folder drive, and a ZIP in it read with "archives": its members have
// the checksums of the files zip packed.
TEST_F(ChecksumsAdd, AFolderAndTheMembersOfAZip) {
  ASSERT_EQ(std::system(("cd '" + folder.at("src") + "' && zip -q -r ../PACK.ZIP .").c_str()), 0);
  std::filesystem::rename(folder.at("PACK.ZIP"), folder.at("src/PACK.ZIP"));
  std::unique_ptr<HostDrives> host = drives("A: src label=FOLDER archives checksums\n");
  add(host->drives());
  std::map<std::string, std::string> want = source_sums();
  for (const auto& [path, sums] : source_sums()) want["\\PACK.ZIP" + path] = sums;
  want["\\PACK.ZIP"] = rhash_of(folder.at("src/PACK.ZIP"));
  EXPECT_EQ(file_sums(), want) << t->out();
  ASSERT_EQ(t->ctx.db.nv, 1);
  EXPECT_TRUE(images().empty());
}

// A file that is not there as the walk found it (gone before it was read)
// gets none, and the notice says so.
TEST_F(ChecksumsAdd, AFileNotReadInFullGetsNoneAndTheNoticeSaysSo) {
  struct Vanishing : MappedDrives {
    using MappedDrives::MappedDrives;
    DiskChecksums disk_checksums(char drive, const std::vector<std::string>& paths,
                                 const std::vector<uint64_t>& sizes) override {
      std::vector<uint64_t> wrong = sizes;
      wrong[0] += 1;  // the first file is shorter than its entry says
      return MappedDrives::disk_checksums(drive, paths, wrong);
    }
  };
  const std::string image = folder.at("sums.img");
  make_fat(image);
  DriveTable table;
  std::vector<std::unique_ptr<DiskSource>> media;
  media.push_back(make_image_source(image));
  table.set('A', std::move(media), true);
  table.set_checksums('A', true);
  Vanishing d(table, clock);
  const std::string out = add(d);
  EXPECT_NE(out.find("\a1 file could not be read in full, recorded without checksums\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(t->ctx.db.sums.file_count(), 3u);
  EXPECT_EQ(t->ctx.db.sums.file(t->ctx.db.file(0)), nullptr);
}

// The bytes read from the image file, with the word and without: without
// it not one byte of any file, nor of the image as a whole.
TEST_F(ChecksumsAdd, ADriveWithoutTheWordReadsNoFileBytes) {
  const std::string image = folder.at("sums.img");
  make_fat(image);
  struct Watch : media::Medium {
    Watch(std::unique_ptr<media::Medium> m, uint64_t* n) : m_(std::move(m)), n_(n) {}
    uint64_t length() const override { return m_->length(); }
    bool read(uint64_t at, void* b, size_t n) override {
      *n_ += n;
      return m_->read(at, b, n);
    }
    std::unique_ptr<media::Medium> m_;
    uint64_t* n_;
  };
  uint64_t bytes[2] = {0, 0};
  for (const bool word : {false, true}) {
    uint64_t* n = &bytes[word ? 1 : 0];
    auto opener = std::make_shared<media::DiskOpener>(
        image,
        [n](const std::string& path, media::Access access) -> std::unique_ptr<media::Medium> {
          std::unique_ptr<media::Medium> m = media::open_file_medium(path, access);
          if (!m) return nullptr;
          return std::make_unique<Watch>(std::move(m), n);
        });
    DriveTable table;
    std::vector<std::unique_ptr<DiskSource>> media;
    media.push_back(make_image_source(opener, 0));
    table.set('A', std::move(media), true);
    table.set_checksums('A', word);
    MappedDrives d(table, clock);
    add(d);
    EXPECT_EQ(t->ctx.db.nf, 4) << word;
    EXPECT_EQ(t->ctx.db.sums.empty(), !word);
  }
  // The big file alone is 700001 bytes; the walk itself reads a few
  // sectors of the FAT and the directories.
  EXPECT_LT(bytes[0], 100000u);
  EXPECT_GT(bytes[1], bytes[0] + 700001 + 70000);
}

}  // namespace
}  // namespace disklore::test
