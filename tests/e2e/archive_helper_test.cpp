// The archive helper as a user meets it: the program finds disklore-unpack
// beside itself, an archive that crashes the archive library costs that
// archive alone and the program reads on, and a program without its helper
// says so at start-up.

#include <gtest/gtest.h>

#include <string>

#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

// disk/ holds GOOD.TGZ (README.TXT in it) and BAD.CAB, a CAB made by gcab
// whose count of data blocks is patched to one the library crashes on.
bool make_disk(const Folder& f) {
  return f.sh(
      "mkdir disk src && cd src && echo readme >README.TXT && tar czf ../disk/GOOD.TGZ README.TXT"
      " && gcab -c ../disk/BAD.CAB README.TXT && cd .. && python3 -c '"
      "import sys; b = bytearray(open(sys.argv[1], \"rb\").read()); b[41] = 0x91; "
      "open(sys.argv[1], \"wb\").write(b)' disk/BAD.CAB");
}

TEST(ArchiveHelper, AnArchiveThatCrashesTheLibraryIsAPlainFileAndTheDiskIsRead) {
  Folder f;
  ASSERT_TRUE(make_disk(f));
  f.write("DISKLORE.DRV", "A: disk label=PACKS archives\n");
  Session s({.dir = f.dir});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("A");
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("<space>");
  ASSERT_TRUE(s.expect("Volume name: PACKS")) << s.output();
  ASSERT_TRUE(s.expect("Directory A:\\ not read in full")) << s.output();
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  // BAD.CAB, GOOD.TGZ and the README.TXT inside it; GOOD.TGZ a subdirectory.
  const std::string stats = statistics(s);
  EXPECT_NE(stats.find("         3  files"), std::string::npos) << stats;
  quit(s);
}

TEST(ArchiveHelper, AProgramWithoutItsHelperSaysSoAndReadsOn) {
  Folder f;
  ASSERT_TRUE(make_disk(f));
  f.write("DISKLORE.DRV", "A: disk label=PACKS archives\n");
  // The program alone in a folder of its own.
  Session s({.dir = f.dir, .shell = "mkdir bin && cp \"$0\" bin/disklore && exec bin/disklore"});
  ASSERT_TRUE(s.expect("DISKLORE.DRV line 1: no archive helper " + f.dir +
                       "/bin/disklore-unpack: 7z, RAR, CAB and tar files stay plain files"))
      << s.output();
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("A");
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("<space>");
  ASSERT_TRUE(s.expect("Volume name: PACKS")) << s.output();
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  const std::string stats = statistics(s);
  EXPECT_NE(stats.find("         2  files"), std::string::npos) << stats;
  quit(s);
}

}  // namespace
}  // namespace disklore::e2e
