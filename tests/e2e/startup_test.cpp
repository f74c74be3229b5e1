// What the program does before its first screen: a box of compressed
// images in the drive map is looked at, not unpacked.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

// The bytes a process has read and written through system calls so far
// (its "rchar:" and "wchar:"), from /proc.
std::map<std::string, unsigned long long> io_of(pid_t pid) {
  std::map<std::string, unsigned long long> io;
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  unsigned long long value = 0;
  while (in >> key >> value) io[key] = value;
  return io;
}

// Five gzipped disks whose trailers claim 100 MB each (a diskette's FAT
// volume made by mkfs.fat at the head of a hard disk's length): the main
// menu comes with nothing unpacked, into $TMPDIR or memory, and little of
// each file read; the first disk is unpacked when it is first read.
TEST(Startup, ABoxOfCompressedDisksIsNotUnpackedBeforeTheFirstScreen) {
  Folder f;
  ASSERT_FALSE(f.dir.empty());
  ASSERT_TRUE(
      f.sh("mkdir box tmp && mkfs.fat -C -n GZBOX disk.img 1440 >/dev/null && "
           "truncate -s 100M disk.img && gzip -1 -n disk.img && "
           "for i in 1 2 3 4 5; do cp disk.img.gz box/0$i.img.gz; done && rm disk.img.gz"));
  f.write("DISKLORE.DRV", "A: box/*.img.gz advance\n");
  Session s({.env = {{"TMPDIR", f.path("tmp")}}, .dir = f.dir});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  const auto io = io_of(s.pid());
  ASSERT_TRUE(io.contains("wchar:")) << "no /proc/PID/io";
  // The screens so far and the reads of the drive map, the configuration
  // and the signatures and trailers of five files: far less than one disk.
  EXPECT_LT(io.at("wchar:"), 1u << 20);
  EXPECT_LT(io.at("rchar:"), 1u << 20);
  EXPECT_EQ(s.title(), "A: 01.img.gz  image 1 of 5");
  s.send_keys("A");
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("<space>");
  ASSERT_TRUE(s.expect("Volume name: GZBOX")) << s.output();
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  quit(s);
}

}  // namespace
}  // namespace disklore::e2e
