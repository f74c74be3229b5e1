// gzip files made by gzip, read back as the disks they hold: every byte the
// same as the image gzip was given, through memory or an unnamed scratch
// file; damaged and cut files, and files that expand without end, refused
// or read in part within their bounds.

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fat_support.h"
#include "platform/host/media/file_medium.h"
#include "platform/host/media/gzip.h"
#include "platform/host/media/temp_file.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

using mediatest::all_bytes;
using mediatest::fixture_bytes;

constexpr const char* kDamaged = "a damaged or cut gzip file";

std::unique_ptr<Medium> gunzip(const std::string& bytes, std::string* why,
                               const InflateLimits& limits = {}) {
  return open_gzip(make_memory_medium(bytes), why, limits);
}

// The names in a folder but "." and "..".
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// $TMPDIR pointed at a fresh folder for the life of the object.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/gzip_test_XXXXXX";
    folder_ = mkdtemp(name);
    if (const char* old = std::getenv("TMPDIR")) old_ = old, had_ = true;
    setenv("TMPDIR", folder_.c_str(), 1);
  }
  ~ScratchFolder() {
    if (had_)
      setenv("TMPDIR", old_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    rmdir(folder_.c_str());
  }
  const std::string& path() const { return folder_; }

 private:
  std::string folder_, old_;
  bool had_ = false;
};

TEST(Gzip, ImagesReadBackByteForByte) {
  struct Case {
    const char* gz;
    const char* raw;
  } cases[] = {
      {"gz-fd144.img.gz", "gz-fd144.img"},
      {"gz-cd.iso.gz", "gz-cd.iso"},
      {"gz-multi.gz", "gz-fd144.img"},  // two members, one image
      {"gz-small.txt.gz", "gz-small.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gz);
    auto file = open_file_medium(fattest::fixture(c.gz), Access::kRead);
    ASSERT_TRUE(file);
    EXPECT_TRUE(is_gzip(*file));
    std::string why = "unset";
    auto disk = open_gzip(std::move(file), &why);
    ASSERT_TRUE(disk) << why;
    EXPECT_EQ(why, "unset");
    const std::string raw = fixture_bytes(c.raw);
    ASSERT_EQ(disk->length(), raw.size());
    EXPECT_TRUE(all_bytes(*disk) == raw);
    EXPECT_TRUE(all_bytes(*disk, 512 * 3 + 7) == raw) << "reads across any boundary";
    char b[2];
    EXPECT_FALSE(disk->read(raw.size() - 1, b, 2));
    EXPECT_FALSE(disk->write(0, "x", 1)) << "nothing is written into a container";
  }
}

TEST(Gzip, OneMemberAloneIsUnpackedAsItIsRead) {
  struct Case {
    const char* gz;
    const char* raw;
    bool as_read;
  } cases[] = {
      {"gz-fd144.img.gz", "gz-fd144.img", true},
      {"gz-cd.iso.gz", "gz-cd.iso", true},
      {"gz-multi.gz", "gz-fd144.img", false},  // joined members
      // A whole gzip file stored inside the one member: it could be a
      // second member for all a look can tell, so it is unpacked whole.
      {"gz-inner.bin.gz", "gz-inner.bin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gz);
    std::string why;
    auto disk = gunzip(fixture_bytes(c.gz), &why);
    ASSERT_TRUE(disk) << why;
    EXPECT_EQ(disk->unpacks_as_read(), c.as_read);
    const std::string raw = fixture_bytes(c.raw);
    ASSERT_EQ(disk->length(), raw.size());
    // Read from the end back, so that every read but the first is behind
    // what was unpacked.
    std::string back(raw.size(), '\0');
    for (size_t end = raw.size(); end > 0;) {
      const size_t n = std::min<size_t>(end, 70000);
      ASSERT_TRUE(disk->read(end - n, back.data() + end - n, n)) << end;
      end -= n;
    }
    EXPECT_TRUE(back == raw);
  }
}

TEST(Gzip, OneMemberFollowedByJoinedMembersIsNotTakenForOne) {
  // The first member large, the one joined after it small: its trailer's
  // length is not the image's.
  const std::string a = fixture_bytes("gz-fd144.img.gz");
  const std::string b = fixture_bytes("gz-small.txt.gz");
  std::string why;
  auto disk = gunzip(a + b, &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_FALSE(disk->unpacks_as_read());
  EXPECT_TRUE(all_bytes(*disk) == fixture_bytes("gz-fd144.img") + fixture_bytes("gz-small.txt"));
}

TEST(Gzip, OnlyTheSignatureAndDeflateMethodAreGzip) {
  const std::string gz = fixture_bytes("gz-small.txt.gz");
  EXPECT_TRUE(is_gzip(*make_memory_medium(gz.substr(0, 3))));
  std::string other = gz;
  other[2] = 0x07;  // another method
  EXPECT_FALSE(is_gzip(*make_memory_medium(other)));
  EXPECT_FALSE(is_gzip(*make_memory_medium("\x1F")));
  EXPECT_FALSE(is_gzip(*make_memory_medium(fixture_bytes("gz-fd144.img"))));
  std::string why;
  EXPECT_FALSE(gunzip(other, &why));
  EXPECT_EQ(why, kDamaged);
}

TEST(Gzip, ALargeImageGoesToAnUnnamedScratchFile) {
  const std::string raw = fixture_bytes("gz-fd144.img");
  InflateLimits small_memory;
  small_memory.memory_max = 256 * 1024;
  small_memory.min_free = 0;
  ScratchFolder scratch;
  std::string why;
  auto disk = gunzip(fixture_bytes("gz-fd144.img.gz"), &why, small_memory);
  ASSERT_TRUE(disk) << why;
  EXPECT_TRUE(names_in(scratch.path()).empty()) << "the scratch file has no name";
  EXPECT_TRUE(all_bytes(*disk) == raw);
  EXPECT_FALSE(disk->write(0, "x", 1));
}

TEST(Gzip, ScratchFilesHaveNoNameEitherWay) {
  for (TempFileWay way : {TempFileWay::kBest, TempFileWay::kUnlinkedName}) {
    ScratchFolder scratch;
    const int fd = open_unnamed_temp_file(way);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(names_in(scratch.path()).empty());
    ASSERT_EQ(::pwrite(fd, "abc", 3, 0), 3);
    char b[3];
    ASSERT_EQ(::pread(fd, b, 3, 0), 3);
    EXPECT_EQ(std::string(b, 3), "abc");
    ::close(fd);
  }
}

TEST(Gzip, ABombStopsAtItsBounds) {
  // 200,000,000 zero bytes in 194 KB: just under deflate's own bound, so it
  // is held to smaller bounds here to stay quick.
  const std::string bomb = fixture_bytes("gz-bomb.gz");
  struct Case {
    const char* name;
    InflateLimits limits;
    const char* why;
  } cases[] = {
      {"denser than allowed",
       {.max_ratio = 100},
       "a compressed image that expands more than honest data can"},
      {"larger than allowed",
       {.max_output = 16u << 20},
       "a compressed image too large to decompress"},
      {"no room on the scratch file system",
       {.memory_max = 1u << 20, .min_free = UINT64_MAX / 2},
       "no room to decompress the image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(gunzip(bomb, &why, c.limits));
    EXPECT_EQ(why, c.why);
  }
}

TEST(Gzip, EveryCutOfASmallFileIsRefused) {
  const std::string gz = fixture_bytes("gz-small.txt.gz");
  for (size_t n = 0; n < gz.size(); ++n) {
    std::string why;
    EXPECT_FALSE(gunzip(gz.substr(0, n), &why)) << n;
    EXPECT_EQ(why, kDamaged) << n;
  }
}

TEST(Gzip, TheChecksOfTheTrailerAreHeld) {
  const std::string gz = fixture_bytes("gz-small.txt.gz");
  for (size_t from_end : {8u, 5u, 4u, 1u}) {  // CRC-32, then the length
    std::string bad = gz;
    bad[bad.size() - from_end] ^= 0x01;
    std::string why;
    EXPECT_FALSE(gunzip(bad, &why)) << from_end;
    EXPECT_EQ(why, kDamaged);
  }
}

TEST(Gzip, ADamagedOrCutImageReadsInPartFromItsFirst64K) {
  const std::string gz = fixture_bytes("gz-fd144.img.gz");
  const std::string raw = fixture_bytes("gz-fd144.img");
  struct Case {
    size_t keep;  // bytes of the gzip file kept
    bool opens;
  } cases[] = {{5, false},
               {10, false},
               {2000, false},
               {200000, true},
               {gz.size() - 100, true},
               {gz.size() - 8, true},
               {gz.size() - 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep);
    std::string why;
    auto disk = gunzip(gz.substr(0, c.keep), &why);
    ASSERT_EQ(disk != nullptr, c.opens) << why;
    if (!disk) {
      EXPECT_EQ(why, kDamaged);
      continue;
    }
    EXPECT_GE(disk->length(), kLeastDamagedImage);
    char b[512];
    EXPECT_FALSE(disk->read(disk->length() - 1, b, sizeof b)) << "the rest cannot be read";
    if (!disk->unpacks_as_read()) {
      EXPECT_LE(disk->length(), raw.size());
      EXPECT_TRUE(all_bytes(*disk) == raw.substr(0, disk->length())) << "what came before the cut";
      continue;
    }
    // Unpacked as read, the disk has the length the cut file's last four
    // bytes pass for: what came before the cut reads, the reads past it
    // fail, as a damaged disk's do.
    const std::string got = all_bytes(*disk, 4096);
    const size_t before = got.find("<read failed at ");
    ASSERT_NE(before, std::string::npos) << "a read past the cut fails";
    EXPECT_GE(before, kLeastDamagedImage);
    EXPECT_TRUE(got.substr(0, before) == raw.substr(0, before)) << "what came before the cut";
  }
}

TEST(Gzip, WhatFollowsTheLastMemberIsIgnoredUnlessItIsAMember) {
  const std::string gz = fixture_bytes("gz-fd144.img.gz");
  const std::string raw = fixture_bytes("gz-fd144.img");
  for (const std::string& tail :
       {std::string(512, '\0'), std::string("junk"), std::string("\x1F\x8B\x08 damaged member")}) {
    std::string why;
    auto disk = gunzip(gz + tail, &why);
    ASSERT_TRUE(disk) << why;
    EXPECT_TRUE(all_bytes(*disk) == raw);
  }
  std::string why;
  EXPECT_FALSE(gunzip(fixture_bytes("gz-small.txt.gz") + "\x1F\x8B\x08", &why))
      << "a damaged second member after a small first";
  EXPECT_EQ(why, kDamaged);
}

TEST(Gzip, DamagedDeflateDataStaysBounded) {
  const std::string gz = fixture_bytes("gz-fd144.img.gz");
  const std::string raw = fixture_bytes("gz-fd144.img");
  for (size_t at : {11u, 100u, 5000u, 100000u, 400000u, 627000u}) {
    for (int mask : {0x01, 0x80, 0xFF}) {
      std::string bad = gz;
      bad[at] = static_cast<char>(bad[at] ^ mask);
      std::string why;
      auto disk = gunzip(bad, &why);
      if (!disk) {
        EXPECT_EQ(why, kDamaged);
        continue;
      }
      EXPECT_GE(disk->length(), kLeastDamagedImage);
      EXPECT_LE(disk->length(), raw.size() + (1u << 20));
      // Whole, the part before the damage reads; unpacked as read, the
      // reads from the damage on fail.
      const std::string got = all_bytes(*disk);
      if (!disk->unpacks_as_read()) {
        EXPECT_EQ(got.size(), disk->length());
      }
    }
  }
}

}  // namespace
}  // namespace disklore::media
