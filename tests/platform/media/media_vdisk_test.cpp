// The checks every virtual-disk container answers to, over one table of
// containers: each row names the disks qemu-img converted into it (the
// container, the raw disk it was given, its own conversion back to raw)
// and where the container's layout is cut short. A new container gets every
// check by a row of its own; what only one container does stays in its file.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/host/media/chd.h"
#include "platform/host/media/medium.h"
#include "platform/host/media/qcow2.h"
#include "platform/host/media/vdi.h"
#include "platform/host/media/vhd.h"
#include "platform/host/media/vmdk.h"
#include "platform/media/media_support.h"
#include "platform/media/vdisk_layout.h"

namespace disklore::media {
namespace {

using mediatest::compare;
using mediatest::Comparison;
using mediatest::expect_reads_as_raw;
using mediatest::fixture_bytes;
using mediatest::fixture_medium;
using mediatest::get_be;
using mediatest::get_le;

constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kPiece = 65536;  // the reads of a container cut short

// One disk the tool converted into the container.
struct Conversion {
  const char* container;
  const char* given;    // the raw disk the tool converted
  const char* back;     // the tool's own conversion of the container back to raw
  uint64_t length = 0;  // the disk's length where the tool rounded it up, else the given disk's
};

// Where a container's bytes are cut short: at the parts of its layout.
using Cuts = std::function<std::vector<uint64_t>(const std::string&)>;
// What else a cut container must show: the cut, the disk's length, and how
// its disk read against the raw disk.
using CutCheck = std::function<void(uint64_t, uint64_t, const Comparison&)>;

struct Container {
  const char* kind;
  bool (*is)(Medium&);
  std::unique_ptr<Medium> (*open)(std::unique_ptr<Medium>, std::string*);
  uint64_t unit;  // its block, grain or cluster
  std::vector<Conversion> conversions;
  const char* not_mine;  // what the opener says of a file of another kind
  // The conversions cut short, and where.
  std::vector<const char*> cut;
  Cuts cuts;
  // A cut shorter than this is refused (saying `cut_short`, where given)
  // and a longer one opens; 0: a cut anywhere may be refused.
  uint64_t opens_from = 0;
  const char* cut_short = nullptr;
  bool every_cut_loses = false;     // each of `cuts` loses part of the disk
  std::vector<const char*> halved;  // cut in the middle, still read the part before
  CutCheck also = nullptr;
};

void PrintTo(const Container& c, std::ostream* os) {
  *os << c.kind;
}

const Container kContainers[] = {
    {
        "VHD",
        is_vhd,
        open_vhd,
        2 * kMiB,
        // The footer's size is rounded up to whole cylinders.
        {{"vhd/hd-fixed.vhd", "vhd/hd.img", "vhd/hd-fixed.vhd.raw", 33562624},
         {"vhd/hd-dynamic.vhd", "vhd/hd.img", "vhd/hd-dynamic.vhd.raw", 33562624},
         {"vhd/fd-fixed.vhd", "vhd/fd.img", "vhd/fd-fixed.vhd.raw", 1497088},
         {"vhd/fd-dynamic.vhd", "vhd/fd.img", "vhd/fd-dynamic.vhd.raw", 1497088}},
        "the VHD footer is damaged",
        {"vhd/hd-dynamic.vhd"},
        // Its footer's copy, the dynamic header at 512, the table at 1536,
        // block 0's bitmap at 2048 and its data at 2560; block 1 at sector
        // 1005h.
        [](const std::string&) {
          const uint64_t block1 = 0x1005 * 512;
          return std::vector<uint64_t>{0,
                                       8,
                                       511,
                                       512,
                                       513,
                                       1023,
                                       1024,
                                       1535,
                                       1536,
                                       1540,
                                       2047,
                                       2048,
                                       2559,
                                       2560,
                                       2560 + 4096,
                                       block1,
                                       block1 + 512 + kMiB};
        },
        1536,  // no footer or no dynamic header before
        nullptr,
        true,
        {"vhd/hd-dynamic.vhd"},
        [](uint64_t cut, uint64_t, const Comparison& t) {
          if (cut >= 2560 + 4096) {
            EXPECT_GT(t.same, 0u) << "block 0 read in part";
          }
        },
    },
    {
        "VDI",
        is_vdi,
        open_vdi,
        kMiB,
        {{"vdi/hd-static.vdi", "vdi/hd.img", "vdi/hd-static.vdi.raw"},
         {"vdi/hd-dynamic.vdi", "vdi/hd.img", "vdi/hd-dynamic.vdi.raw"},
         {"vdi/fd-static.vdi", "vdi/fd.img", "vdi/fd-static.vdi.raw"},
         {"vdi/fd-dynamic.vdi", "vdi/fd.img", "vdi/fd-dynamic.vdi.raw"}},
        "the VDI header is damaged",
        {"vdi/hd-dynamic.vdi"},
        // The header, the block map at 200h (blocks 0 to 4 written, in
        // order), the data from 400h.
        [](const std::string& whole) {
          constexpr uint64_t kDataAt = 0x400;
          return std::vector<uint64_t>{0,
                                       0x40,
                                       0x187,
                                       0x188,
                                       0x200,
                                       0x204,
                                       0x27F,
                                       0x280,
                                       kDataAt,
                                       kDataAt + 512,
                                       kDataAt + kMiB,
                                       kDataAt + 2 * kMiB + 1000,
                                       whole.size() - 1};
        },
        0x188,  // the whole header
        "the VDI header is cut short",
        true,
        {"vdi/hd-dynamic.vdi"},
        [](uint64_t cut, uint64_t length, const Comparison& t) {
          // Past the written blocks, the map's entries that are there say
          // "never written", which reads as zeros.
          if (cut >= 0x280) {
            EXPECT_GE(t.same, (length - 5 * kMiB) / kPiece);
          }
        },
    },
    {
        "VMDK",
        is_vmdk,
        open_vmdk,
        65536,  // qemu-img's grains of 128 sectors
        {{"vmdk_hd_sparse.vmdk", "vdisk_hd.raw", "vmdk_hd_sparse.back.raw"},
         {"vmdk_hd_stream.vmdk", "vdisk_hd.raw", "vmdk_hd_stream.back.raw"},
         {"vmdk_fd_sparse.vmdk", "vdisk_fd.raw", "vmdk_fd_sparse.back.raw"},
         {"vmdk_fd_stream.vmdk", "vdisk_fd.raw", "vmdk_fd_stream.back.raw"}},
        "not a VMDK",
        {"vmdk_fd_sparse.vmdk", "vmdk_fd_stream.vmdk"},
        // The header, the grain directory, the first grain table, the first
        // grains.
        [](const std::string& v) {
          const uint64_t gd = mediatest::vmdk_gd_entry(v);
          const uint64_t gt = get_le(v, gd, 4) * 512;
          const uint64_t first = mediatest::vmdk_grain_at(v, 0);
          return std::vector<uint64_t>{0,
                                       4,
                                       21,
                                       511,
                                       512,
                                       gd,
                                       gd + 2,
                                       gt + 100,
                                       first,
                                       first + 10,
                                       first + 65536 + 100,
                                       v.size() / 2,
                                       v.size() - 1};
        },
        0,
        nullptr,
        false,
        {"vmdk_fd_sparse.vmdk"},
    },
    {
        "qcow2",
        is_qcow2,
        open_qcow2,
        65536,  // qemu-img's default cluster
        {{"qcow2_hd.qcow2", "vdisk_hd.raw", "qcow2_hd.back.raw"},
         {"qcow2_hd_c.qcow2", "vdisk_hd.raw", "qcow2_hd_c.back.raw"},
         {"qcow2_hd_v2.qcow2", "vdisk_hd.raw", "qcow2_hd_v2.back.raw"},
         {"qcow2_hd_v2c.qcow2", "vdisk_hd.raw", "qcow2_hd_v2c.back.raw"},
         {"qcow2_hd_x.qcow2", "vdisk_hd.raw", "qcow2_hd_x.back.raw"},
         {"qcow2_hd_512.qcow2", "vdisk_hd.raw", "qcow2_hd_512.back.raw"},
         {"qcow2_fd_c.qcow2", "vdisk_fd.raw", "qcow2_fd_c.back.raw"}},
        "not a qcow2 image",
        {"qcow2_hd.qcow2", "qcow2_hd_c.qcow2", "qcow2_hd_v2.qcow2"},
        // The header (72 bytes in version 2, 104 in version 3), the L1
        // table, the first L2 table, the first cluster.
        [](const std::string& q) {
          const uint64_t l1 = mediatest::qcow2_l1_entry(q, 0);
          const uint64_t l2 = mediatest::qcow2_l2_entry(q, 0);
          const uint64_t first = get_be(q, l2, 8) & mediatest::kQcow2OffsetMask;
          return std::vector<uint64_t>{
              0,      3,        71,    72,         103,          104,         l1,
              l1 + 4, l2 + 100, first, first + 10, q.size() / 2, q.size() - 1};
        },
        0,
        nullptr,
        false,
        {"qcow2_hd.qcow2", "qcow2_hd_c.qcow2", "qcow2_hd_v2.qcow2"},
    },
    {
        "CHD",
        is_chd,
        open_chd,
        4096,  // chdman's hunk for a hard disk
        {{"chd/hd_zlib.chd", "vdisk_hd.raw", "chd/hd_zlib.back.raw"},
         {"chd/hd_lzma.chd", "vdisk_hd.raw", "chd/hd_zlib.back.raw"},
         {"chd/hd_huff.chd", "vdisk_hd.raw", "chd/hd_zlib.back.raw"},
         {"chd/hd_flac.chd", "vdisk_hd.raw", "chd/hd_zlib.back.raw"},
         {"chd/hd_none.chd", "vdisk_hd.raw", "chd/hd_zlib.back.raw"}},
        "not a CHD image",
        {"chd/hd_zlib.chd", "chd/hd_none.chd"},
        // The header (124 bytes), the map (at the end of a compressed
        // image, after the header of one without codecs), the metadata,
        // the hunks.
        [](const std::string& c) {
          const uint64_t map = get_be(c, 0x28, 8);
          const uint64_t meta = get_be(c, 0x30, 8);
          return std::vector<uint64_t>{0,        7,        8,          15,           16,
                                       123,      124,      map,        map + 8,      map + 16,
                                       map + 30, meta + 8, meta + 100, c.size() / 2, c.size() - 1};
        },
        0,
        nullptr,
        false,
        {"chd/hd_none.chd"},
    },
};

const Conversion& conversion(const Container& row, const std::string& container) {
  auto it = std::find_if(row.conversions.begin(), row.conversions.end(),
                         [&](const Conversion& c) { return container == c.container; });
  EXPECT_NE(it, row.conversions.end()) << container << " is none of the row's conversions";
  return it == row.conversions.end() ? row.conversions.front() : *it;
}

uint64_t length_of(const Conversion& c) {
  return c.length ? c.length : fixture_bytes(c.given).size();
}

// The raw disk a conversion reads as: the tool's own conversion back where
// it rounded the disk up, else the disk it was given.
const std::string& raw_of(const Conversion& c) {
  return fixture_bytes(c.length ? c.back : c.given);
}

class VirtualDisk : public testing::TestWithParam<Container> {};

TEST_P(VirtualDisk, ReadsEachConversionAsTheDiskItWasMadeFrom) {
  const Container& row = GetParam();
  for (const Conversion& c : row.conversions) {
    SCOPED_TRACE(c.container);
    auto file = fixture_medium(c.container);
    ASSERT_TRUE(file);
    EXPECT_TRUE(row.is(*file));
    std::string why;
    auto disk = row.open(std::move(file), &why);
    ASSERT_TRUE(disk) << why;
    const std::string& given = fixture_bytes(c.given);
    const std::string& back = fixture_bytes(c.back);
    const uint64_t length = length_of(c);
    ASSERT_EQ(disk->length(), length);
    EXPECT_EQ(back.size(), length);
    if (!c.length) {
      EXPECT_TRUE(back == given) << "the tool reads back the disk it was given";
    }
    // A step that is no divisor of the unit, so that reads cross from
    // written units into unwritten ones and back.
    for (const std::string* expected : {&back, &given}) {
      auto t = compare(*disk, *expected, 40000);
      EXPECT_EQ(t.unreadable, 0u);
      EXPECT_EQ(t.different, 0u);
    }
    expect_reads_as_raw(*disk, raw_of(c), c.length ? given : back, row.unit);
    char two[2];
    EXPECT_FALSE(disk->read(length - 1, two, 2)) << "past the disk's end";
    EXPECT_FALSE(disk->write(0, "x", 1)) << "a container is never written";
  }
}

TEST_P(VirtualDisk, TakesNoRawDiskNorAnotherKindOfContainer) {
  const Container& row = GetParam();
  std::set<std::string> others;
  for (const Container& other : kContainers) {
    for (const Conversion& c : other.conversions) {
      others.insert(c.given);
      if (std::string(other.kind) != row.kind) others.insert(c.container);
    }
  }
  for (const std::string& name : others) {
    SCOPED_TRACE(name);
    auto file = fixture_medium(name);
    ASSERT_TRUE(file);
    EXPECT_FALSE(row.is(*file));
    std::string why;
    EXPECT_FALSE(row.open(std::move(file), &why));
    EXPECT_EQ(why, row.not_mine);
  }
}

TEST_P(VirtualDisk, ACutContainerReadsRightWhatItHoldsAndFailsTheRest) {
  const Container& row = GetParam();
  for (const char* name : row.cut) {
    const Conversion& c = conversion(row, name);
    const std::string& whole = fixture_bytes(name);
    const std::string& raw = raw_of(c);
    const uint64_t length = length_of(c);
    for (uint64_t cut : row.cuts(whole)) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
      std::string why;
      auto disk = row.open(make_memory_medium(whole.substr(0, cut)), &why);
      if (cut < row.opens_from) {
        EXPECT_FALSE(disk) << "too short to open";
        if (row.cut_short) {
          EXPECT_EQ(why, row.cut_short);
        }
      } else if (row.opens_from) {
        ASSERT_TRUE(disk) << why;
      }
      if (!disk) {
        EXPECT_FALSE(why.empty());
        continue;
      }
      EXPECT_EQ(disk->length(), length);
      auto t = compare(*disk, raw, kPiece);
      EXPECT_EQ(t.different, 0u);
      if (row.every_cut_loses) {
        EXPECT_GT(t.unreadable, 0u);
      }
      if (row.also) row.also(cut, length, t);
    }
  }
}

TEST_P(VirtualDisk, CutInTheMiddleItStillReadsThePartBefore) {
  const Container& row = GetParam();
  for (const char* name : row.halved) {
    SCOPED_TRACE(name);
    const std::string& whole = fixture_bytes(name);
    std::string why;
    auto disk = row.open(make_memory_medium(whole.substr(0, whole.size() / 2)), &why);
    ASSERT_TRUE(disk) << why;
    const Comparison t = compare(*disk, raw_of(conversion(row, name)), kPiece);
    EXPECT_GT(t.same, 0u);
    EXPECT_GT(t.unreadable, 0u);
    EXPECT_EQ(t.different, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, VirtualDisk, testing::ValuesIn(kContainers),
                         [](const testing::TestParamInfo<Container>& p) {
                           return std::string(p.param.kind);
                         });

}  // namespace
}  // namespace disklore::media
