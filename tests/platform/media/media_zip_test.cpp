// ZIP archives made by zip, read back as the disk image they hold: every
// byte the same as the image zip was given, stored or deflated, with ZIP64
// records or a data descriptor, the image picked from beside notes and
// directories; archives that lie about their directory, their sizes or
// their offsets refused within their bounds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fat_support.h"
#include "platform/host/media/file_medium.h"
#include "platform/host/media/zip.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

using mediatest::all_bytes;
using mediatest::fixture_bytes;

constexpr const char* kDamaged = "a damaged or cut ZIP file";

std::unique_ptr<Medium> unzip(const std::string& bytes, std::string* why,
                              const InflateLimits& limits = {}) {
  return open_zip(make_memory_medium(bytes), why, limits);
}

uint32_t le32_at(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}
void put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

TEST(Zip, TheImageReadsBackByteForByte) {
  const char* const archives[] = {"zip-deflated.zip", "zip-stored.zip",
                                  "zip-readme.zip",   "zip-dir.zip",
                                  "zip-two.zip",  // beside a smaller diskette
                                  "zip-zip64.zip",    "zip-stream.zip"};
  const std::string raw = fixture_bytes("zip-fd144.img");
  for (const char* name : archives) {
    SCOPED_TRACE(name);
    auto file = open_file_medium(fattest::fixture(name), Access::kRead);
    ASSERT_TRUE(file);
    EXPECT_TRUE(is_zip(*file));
    std::string why = "unset";
    auto disk = open_zip(std::move(file), &why);
    ASSERT_TRUE(disk) << why;
    EXPECT_EQ(why, "unset");
    ASSERT_EQ(disk->length(), raw.size());
    EXPECT_TRUE(all_bytes(*disk) == raw);
    EXPECT_TRUE(all_bytes(*disk, 512 * 5 + 3) == raw) << "reads across any boundary";
    char b[2];
    EXPECT_FALSE(disk->read(raw.size() - 1, b, 2));
    EXPECT_FALSE(disk->write(0, "x", 1)) << "nothing is written into a container";
  }
}

TEST(Zip, AOneFileArchiveGivesThatFileWhateverItsSize) {
  std::string why;
  auto disk = unzip(fixture_bytes("zip-small.zip"), &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_TRUE(all_bytes(*disk) == fixture_bytes("zip-small.txt"));
}

TEST(Zip, ArchivesWithoutAReadableImageAreRefused) {
  struct Case {
    const char* archive;
    const char* why;
  } cases[] = {
      {"zip-notes.zip", "a ZIP file of several files, none of them a disk image"},
      {"zip-crypt.zip", "an encrypted ZIP member"},
      {"zip-bzip2.zip", "a ZIP member compressed in a way this program cannot read"},
      {"zip-fd144.img", kDamaged},  // not an archive at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    std::string why;
    EXPECT_FALSE(unzip(fixture_bytes(c.archive), &why));
    EXPECT_EQ(why, c.why);
  }
  EXPECT_FALSE(is_zip(*make_memory_medium(fixture_bytes("zip-fd144.img"))));
  std::string why;
  // An empty archive: its end record alone.
  const std::string empty("PK\x05\x06" + std::string(18, '\0'));
  EXPECT_TRUE(is_zip(*make_memory_medium(empty)));
  EXPECT_FALSE(unzip(empty, &why));
  EXPECT_EQ(why, "a ZIP file with no disk image in it");
}

TEST(Zip, EveryCutOfAnArchiveIsRefused) {
  const std::string zip = fixture_bytes("zip-small.zip");
  for (size_t n = 0; n < zip.size(); ++n) {
    std::string why;
    EXPECT_FALSE(unzip(zip.substr(0, n), &why)) << n;
    EXPECT_EQ(why, kDamaged) << n;
  }
}

// zip-small.zip patched: its end record is the last 22 bytes (no comment),
// its one directory entry where the end record says.
struct Patch {
  const char* name;
  void (*apply)(std::string& zip, size_t end, size_t entry);
  const char* why;
};

TEST(Zip, ALyingDirectoryIsRefused) {
  const Patch patches[] = {
      {"directory offset past the end",
       [](std::string& z, size_t e, size_t) { put32(z, e + 16, 0x7FFFFFF0); }, kDamaged},
      {"directory larger than the file",
       [](std::string& z, size_t e, size_t) { put32(z, e + 12, 0x7FFFFFF0); }, kDamaged},
      {"65535 entries in a tiny file",
       [](std::string& z, size_t e, size_t) {
         put16(z, e + 8, 0xFFFF);
         put16(z, e + 10, 0xFFFF);
       },
       kDamaged},
      {"no entries", [](std::string& z, size_t e, size_t) { put16(z, e + 10, 0); },
       "a ZIP file with no disk image in it"},
      {"a comment longer than the file",
       [](std::string& z, size_t e, size_t) { put16(z, e + 20, 5); }, kDamaged},
      {"split over disks", [](std::string& z, size_t e, size_t) { put16(z, e + 4, 1); },
       "a ZIP file split into several parts"},
      {"an entry without its signature", [](std::string& z, size_t, size_t d) { z[d] = 'X'; },
       kDamaged},
      {"an entry's name past the directory",
       [](std::string& z, size_t, size_t d) { put16(z, d + 28, 0x4000); }, kDamaged},
      {"local header offset past the end",
       [](std::string& z, size_t, size_t d) { put32(z, d + 42, 0x7FFFFFF0); }, kDamaged},
      {"local header offset at the directory",
       [](std::string& z, size_t, size_t d) { put32(z, d + 42, static_cast<uint32_t>(d)); },
       kDamaged},
      {"local header offset into the data",
       [](std::string& z, size_t, size_t d) { put32(z, d + 42, 40); }, kDamaged},
      {"a local name running past the end",
       [](std::string& z, size_t, size_t) { put16(z, 26, 0xFFFF); }, kDamaged},
      {"ZIP64 sizes without their field",
       [](std::string& z, size_t, size_t d) { put32(z, d + 24, 0xFFFFFFFF); }, kDamaged},
      {"compressed size too short", [](std::string& z, size_t, size_t d) { put32(z, d + 20, 100); },
       kDamaged},
      {"uncompressed size wrong", [](std::string& z, size_t, size_t d) { put32(z, d + 24, 2999); },
       kDamaged},
      {"uncompressed size of 4 GB",
       [](std::string& z, size_t, size_t d) { put32(z, d + 24, 0xFFFFFFFE); }, kDamaged},
      {"CRC-32 wrong", [](std::string& z, size_t, size_t d) { z[d + 16] ^= 1; }, kDamaged},
      {"encrypted", [](std::string& z, size_t, size_t d) { z[d + 8] |= 1; },
       "an encrypted ZIP member"},
      {"method 12", [](std::string& z, size_t, size_t d) { put16(z, d + 10, 12); },
       "a ZIP member compressed in a way this program cannot read"},
      {"stored, but sizes differ", [](std::string& z, size_t, size_t d) { put16(z, d + 10, 0); },
       kDamaged},
      {"damaged deflate data", [](std::string& z, size_t, size_t) { z[45] ^= 0x55; }, kDamaged},
  };
  const std::string good = fixture_bytes("zip-small.zip");
  const size_t end = good.size() - 22;
  const size_t entry = le32_at(good, end + 16);
  for (const Patch& p : patches) {
    SCOPED_TRACE(p.name);
    std::string zip = good;
    p.apply(zip, end, entry);
    std::string why;
    EXPECT_FALSE(unzip(zip, &why));
    EXPECT_EQ(why, p.why);
  }
}

TEST(Zip, ASizeBeyondTheBoundIsRefusedBeforeDecompressing) {
  InflateLimits limits;
  limits.max_output = 1u << 20;
  std::string why;
  EXPECT_FALSE(unzip(fixture_bytes("zip-deflated.zip"), &why, limits));
  EXPECT_EQ(why, "a compressed image too large to decompress");
}

TEST(Zip, ALyingZip64RecordIsRefused) {
  const std::string good = fixture_bytes("zip-zip64.zip");
  const size_t locator = good.size() - 22 - 20;
  ASSERT_EQ(le32_at(good, locator), 0x07064B50u);
  const size_t record = le32_at(good, locator + 8);
  const Patch patches[] = {
      {"record past the end", [](std::string& z, size_t l, size_t) { put32(z, l + 8, 0x7FFFFFF0); },
       kDamaged},
      {"record without its signature", [](std::string& z, size_t, size_t r) { z[r] = 'X'; },
       kDamaged},
      {"directory offset past the record",
       [](std::string& z, size_t, size_t r) { put32(z, r + 48, static_cast<uint32_t>(r + 1)); },
       kDamaged},
      {"entries beyond the directory's room",
       [](std::string& z, size_t, size_t r) { put32(z, r + 36, 1); }, kDamaged},
      {"on a second disk", [](std::string& z, size_t l, size_t) { put32(z, l + 16, 2); },
       "a ZIP file split into several parts"},
  };
  for (const Patch& p : patches) {
    SCOPED_TRACE(p.name);
    std::string zip = good;
    p.apply(zip, locator, record);
    std::string why;
    EXPECT_FALSE(unzip(zip, &why));
    EXPECT_EQ(why, p.why);
  }
}

TEST(Zip, ACutOrDamagedMemberReadsInPartFromItsFirst64K) {
  // The deflated image's stream damaged well into it: the archive's
  // directory is whole, the member decompresses up to the damage.
  std::string zip = fixture_bytes("zip-deflated.zip");
  const std::string raw = fixture_bytes("zip-fd144.img");
  const size_t end = zip.size() - 22;
  const size_t entry = le32_at(zip, end + 16);
  put32(zip, entry + 20, 300000);  // the stream said to end early
  std::string why;
  auto disk = unzip(zip, &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_GE(disk->length(), kLeastDamagedImage);
  EXPECT_LT(disk->length(), raw.size());
  EXPECT_TRUE(all_bytes(*disk) == raw.substr(0, disk->length()));
  std::string stored = fixture_bytes("zip-stored.zip");
  const size_t stored_entry = le32_at(stored, stored.size() - 22 + 16);
  put32(stored, stored_entry + 20, 0x7FFFFFF0);
  put32(stored, stored_entry + 24, 0x7FFFFFF0);
  EXPECT_FALSE(unzip(stored, &why)) << "a stored member past the end of the file";
  EXPECT_EQ(why, kDamaged);
}

}  // namespace
}  // namespace disklore::media
