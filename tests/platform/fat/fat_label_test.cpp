// Label writes on FAT images: the result as mtools and fsck.fat see it,
// and that nothing but the label slot and the boot sectors' label copies
// ever changes; refusals leave the image byte for byte as it was.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/fat_support.h"
#include "platform/host/disks/disk_source.h"
#include "platform/host/fat/fat_source.h"

namespace disklore {
namespace {

using fattest::ImageCopy;
using fattest::read_all;
using fattest::run;
using fattest::shell_quoted;

const DateTime kNow{2024, 9, 10, 14, 15, 16};

std::string mlabel(const std::string& image, uint64_t base = 0) {
  const std::string at = base ? "@@" + std::to_string(base) : std::string();
  return run("mlabel -s -i " + shell_quoted(image + at) + " ::");
}

// fsck.fat -n: exit 0 and no complaint. A partition is cut out first.
void expect_clean(const std::string& image, uint64_t base = 0, uint64_t sectors = 0) {
  std::string volume = image;
  if (base) {
    volume += ".part";
    (void)run("dd if=" + shell_quoted(image) + " of=" + shell_quoted(volume) +
              " bs=512 skip=" + std::to_string(base / 512) + " count=" + std::to_string(sectors));
  }
  int status = -1;
  // In the C locale fsck.fat takes any byte above 7Fh in a label for an
  // invalid one.
  const std::string out = run("env LC_ALL=C.UTF-8 fsck.fat -n " + shell_quoted(volume), &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("differ"), std::string::npos) << out;
}

struct Range {
  uint64_t from, to;  // [from, to)
};

// Every byte that differs between the two images lies in one of `allowed`.
void expect_changes_only_in(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                            const std::vector<Range>& allowed) {
  ASSERT_EQ(before.size(), after.size());
  size_t changed = 0;
  for (uint64_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    ++changed;
    bool ok = false;
    for (const Range& r : allowed) ok = ok || (i >= r.from && i < r.to);
    EXPECT_TRUE(ok) << "byte " << std::hex << i << " changed";
  }
  EXPECT_GT(changed, 0u);
}

// The label fields of the boot sector and, on FAT32, its backup at sector 6.
std::vector<Range> label_copies(bool fat32, uint64_t base = 0) {
  if (fat32) return {{base + 0x47, base + 0x52}, {base + 6 * 512 + 0x47, base + 6 * 512 + 0x52}};
  return {{base + 0x2B, base + 0x36}};
}

struct CreateCase {
  const char* name;
  const char* image;
  bool clear_first;  // mlabel -c first: the image has had a label
  bool fat32;
};

void PrintTo(const CreateCase& c, std::ostream* os) {
  *os << c.name;
}

class FatCreateLabel : public testing::TestWithParam<CreateCase> {};

TEST_P(FatCreateLabel, NewLabelIsWhatMtoolsSeesAndImageStaysClean) {
  const CreateCase& c = GetParam();
  ImageCopy img(c.image);
  if (c.clear_first) (void)run("mlabel -c -i " + shell_quoted(img.path()) + " ::");
  ASSERT_NE(mlabel(img.path()).find("has no label"), std::string::npos);
  const std::vector<uint8_t> before = read_all(img.path());
  auto src = make_fat_source(img.path());
  ASSERT_TRUE(src->create_label("DATA       ", kNow));

  EXPECT_EQ(mlabel(img.path()), " Volume label is DATA       \n");
  EXPECT_EQ(src->label(), "DATA       ");
  expect_clean(img.path());
  const std::vector<uint8_t> after = read_all(img.path());
  const uint64_t slot = fattest::slot_offset(img.path(), "DATA       ", 0x10);
  EXPECT_EQ(after[slot + 11], 0x08);
  EXPECT_EQ(after[slot + 0x16] | after[slot + 0x17] << 8, pack_time(14, 15, 16));
  EXPECT_EQ(after[slot + 0x18] | after[slot + 0x19] << 8, pack_date(2024, 9, 10));
  std::vector<Range> allowed = label_copies(c.fat32);
  allowed.push_back({slot, slot + 32});
  expect_changes_only_in(before, after, allowed);
  // The boot sector's copy follows (mkfs.fat gave these images the
  // extended signature).
  const uint64_t copy = c.fat32 ? 0x47 : 0x2B;
  EXPECT_EQ(std::string(after.begin() + copy, after.begin() + copy + 11), "DATA       ");
  if (c.fat32) {
    EXPECT_EQ(std::string(after.begin() + 6 * 512 + copy, after.begin() + 6 * 512 + copy + 11),
              "DATA       ");
  }
}

INSTANTIATE_TEST_SUITE_P(Images, FatCreateLabel,
                         testing::Values(CreateCase{"fat12", "fd720.img", false, false},
                                         CreateCase{"fat12_cleared", "fd360.img", true, false},
                                         CreateCase{"fat16", "fat16.img", true, false},
                                         CreateCase{"fat32", "fat32.img", true, true}),
                         [](const auto& i) { return std::string(i.param.name); });

struct RenameCase {
  const char* image;
  const char* old11;
  bool fat32;
  uint64_t base = 0;  // where the volume begins
  uint64_t sectors = 0;
};

void PrintTo(const RenameCase& c, std::ostream* os) {
  *os << c.image;
}

class FatRenameLabel : public testing::TestWithParam<RenameCase> {};

TEST_P(FatRenameLabel, LabelRenamedInPlaceOneLabelLeft) {
  const RenameCase& c = GetParam();
  ImageCopy img(c.image);
  const uint64_t slot = fattest::slot_offset(img.path(), c.old11, 0x10);
  const std::vector<uint8_t> before = read_all(img.path());
  auto src = make_fat_source(img.path());
  ASSERT_TRUE(src->rename_label(c.old11, "PLAY       ", kNow));

  EXPECT_EQ(mlabel(img.path(), c.base), " Volume label is PLAY       \n");
  expect_clean(img.path(), c.base, c.sectors);
  const std::vector<uint8_t> after = read_all(img.path());
  EXPECT_EQ(std::string(after.begin() + slot, after.begin() + slot + 11), "PLAY       ");
  EXPECT_EQ(std::string(after.begin() + c.base + 0x2B + (c.fat32 ? 0x1C : 0),
                        after.begin() + c.base + 0x36 + (c.fat32 ? 0x1C : 0)),
            "PLAY       ");
  std::vector<Range> allowed = label_copies(c.fat32, c.base);
  allowed.push_back({slot, slot + 32});
  expect_changes_only_in(before, after, allowed);
  // The old name is nowhere in the root any more: no second label.
  EXPECT_THROW(fattest::slot_offset(img.path(), c.old11, 0x10), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Images, FatRenameLabel,
                         testing::Values(RenameCase{"fd360.img", "DISK360    ", false},
                                         RenameCase{"fd144.img", "FLOPPY 144 ", false},
                                         RenameCase{"fat16.img", "FAT16DISK  ", false},
                                         RenameCase{"fat32.img", "FAT32DISK  ", true},
                                         RenameCase{"hd.img", "HDPART     ", false, 2097152,
                                                    32768}),
                         [](const auto& i) {
                           std::string n = i.param.image;
                           return n.substr(0, n.find('.'));
                         });

// Runs `write` as a user that the file permissions bind: root passes over
// a mode of 0444, so a root test forks and drops to nobody first.
bool as_unprivileged(const std::function<bool()>& write) {
  if (geteuid() != 0) return write();
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    _exit(write() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 3) << "could not drop privileges";
  return WEXITSTATUS(status) == 1;
}

struct RefusedCase {
  const char* name;
  const char* image;
  std::function<void(const std::string&)> prepare;
  std::function<bool(DiskSource&)> write;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class FatLabelRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(FatLabelRefused, FailsAndLeavesImageUnchanged) {
  const RefusedCase& c = GetParam();
  ImageCopy img(c.image);
  if (c.prepare) c.prepare(img.path());
  const std::vector<uint8_t> before = read_all(img.path());
  auto src = make_fat_source(img.path());
  EXPECT_FALSE(c.write(*src));
  EXPECT_EQ(read_all(img.path()), before);
}

void read_only(const std::string& path) {
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FatLabelRefused,
    testing::Values(RefusedCase{"full_fixed_root", "fdfull.img", nullptr,
                                [](DiskSource& s) { return s.create_label("FULL       ", kNow); }},
                    RefusedCase{"create_over_existing_label", "fd360.img", nullptr,
                                [](DiskSource& s) { return s.create_label("SECOND     ", kNow); }},
                    RefusedCase{"rename_without_label", "fd720.img", nullptr,
                                [](DiskSource& s) {
                                  return s.rename_label("ANY        ", "NEW        ", kNow);
                                }},
                    RefusedCase{"rename_of_another_name", "fd360.img", nullptr,
                                [](DiskSource& s) {
                                  return s.rename_label("OTHER      ", "NEW        ", kNow);
                                }},
                    RefusedCase{"name_not_eleven_bytes", "fd720.img", nullptr,
                                [](DiskSource& s) { return s.create_label("SHORT", kNow); }},
                    RefusedCase{"name_with_control_byte", "fd720.img", nullptr,
                                [](DiskSource& s) {
                                  return s.create_label(std::string("AB\0DEFGHIJK", 11), kNow);
                                }},
                    RefusedCase{"read_only_create", "fd720.img", read_only,
                                [](DiskSource& s) {
                                  return as_unprivileged(
                                      [&] { return s.create_label("DATA       ", kNow); });
                                }},
                    RefusedCase{"read_only_rename", "fd360.img", read_only,
                                [](DiskSource& s) {
                                  return as_unprivileged([&] {
                                    return s.rename_label("DISK360    ", "PLAY       ", kNow);
                                  });
                                }},
                    RefusedCase{"not_an_image", "fd720.img",
                                [](const std::string& p) { fattest::put_le16(p, 0x0B, 0); },
                                [](DiskSource& s) { return s.create_label("DATA       ", kNow); }}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(FatLabelWrite, FullRootWithDeletedSlotTakesThatSlot) {
  ImageCopy img("fdfull.img");
  const uint64_t freed = fattest::slot_offset(img.path(), "FILE05  TXT");
  (void)run("mdel -i " + shell_quoted(img.path()) + " ::/FILE05.TXT");
  auto src = make_fat_source(img.path());
  ASSERT_TRUE(src->create_label("FULL       ", kNow));
  EXPECT_EQ(fattest::slot_offset(img.path(), "FULL       ", 0x10), freed);
  EXPECT_EQ(mlabel(img.path()), " Volume label is FULL       \n");
  expect_clean(img.path());
}

TEST(FatLabelWrite, LabelBeginningWithE5IsStoredAs05) {
  ImageCopy img("fd720.img");
  auto src = make_fat_source(img.path());
  const std::string name =
      "\xE5"
      "ABEL      ";
  ASSERT_TRUE(src->create_label(name, kNow));
  EXPECT_NO_THROW(fattest::slot_offset(img.path(),
                                       "\x05"
                                       "ABEL      ",
                                       0x10));
  EXPECT_EQ(src->label(), name);
  // (fsck.fat takes E5h for a lower-case letter, which a label may not hold.)
}

TEST(FatLabelWrite, ChangedImageIsSeenAtTheNextCall) {
  ImageCopy img("fd360.img");
  auto src = make_fat_source(img.path());
  EXPECT_EQ(src->label(), "DISK360    ");
  // Another diskette in the drive: the same path now holds another image.
  const std::vector<uint8_t> other = read_all(fattest::fixture("fd720.img"));
  ASSERT_EQ(truncate(img.path().c_str(), 0), 0);
  fattest::write_at(img.path(), 0, other.data(), other.size());
  EXPECT_EQ(src->label(), std::nullopt);
  DirEntry e;
  auto search = src->list("\\");
  ASSERT_TRUE(search->next(e));
  EXPECT_EQ(e.name, "ONLY.TXT");
}

}  // namespace
}  // namespace disklore
