// DOS 1.x diskettes cut shorter than their layout, even shorter than the
// system area of the largest layout: read while they hold their FATs and
// root directory, no diskette once the cut falls inside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fat_support.h"
#include "platform/host/disks/disk_source.h"
#include "platform/host/fat/fat_source.h"

namespace disklore {
namespace {

std::vector<std::string> root_names(DiskSource& src) {
  std::vector<std::string> out;
  auto s = src.list("\\");
  DirEntry e;
  while (s && s->next(e)) out.push_back(e.name);
  return out;
}

struct Cut {
  const char* image;
  uint64_t bytes;
  bool read;
};

class FatDos1Short : public testing::TestWithParam<Cut> {};

TEST_P(FatDos1Short, ReadWhileItHoldsItsFatsAndRoot) {
  const Cut& c = GetParam();
  const fattest::ImageCopy img(c.image);
  std::filesystem::resize_file(img.path(), c.bytes);
  auto src = make_fat_source(img.path());
  const std::vector<std::string> want =
      c.read ? std::vector<std::string>{"README.DOC", "COMMAND.COM", "SUB"}
             : std::vector<std::string>{};
  EXPECT_EQ(root_names(*src), want);
  EXPECT_EQ(src->free_space().has_value(), c.read);
}

// The 160K layout: the boot sector, one FAT sector twice and a root of 64
// slots (2048 bytes) end at 3584, its first cluster (512 bytes) at 4096;
// the 180K one, with FATs of two sectors, at 4608 and 5120: both less than
// the 6144 bytes of the 360K layout's system area, whose root runs from
// 2560.
INSTANTIATE_TEST_SUITE_P(Cuts, FatDos1Short,
                         testing::Values(Cut{"dos1-160.img", 4096, true},
                                         Cut{"dos1-160.img", 3584 - 32, false},
                                         Cut{"dos1-180.img", 5120, true},
                                         Cut{"dos1-180.img", 4608 - 512, false},
                                         Cut{"dos1-360.img", 2560 + 1024, false}),
                         [](const testing::TestParamInfo<Cut>& i) {
                           std::string n = i.param.image;
                           n = n.substr(0, n.find('.')) + "_" + std::to_string(i.param.bytes);
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace disklore
