// The listings end to end: diskettes made with mtools catalogued by the
// real program, printed to a disk file that is compared byte for byte with
// the listing as its layout gives it, and a listing that cannot be written:
// a file size limit reached, a printer command that ends at once.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

namespace fs = std::filesystem;

Options in(const Folder& f) {
  return {.env = {{"DISKLORE_TODAY", "2026-12-22"}, {"TZ", "UTC"}}, .dir = f.dir};
}

TEST(Listing, PrintToADiskFileByteForByte) {
  Folder f;
  ASSERT_TRUE(make_cat(f));
  f.write("DISKLORE.DRV", "A: cat.img\n");
  Session s(in(f));
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_disk(s, "CAT");
  print_all(s, "D", "list.txt");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  quit(s);
  // Written by hand from the layout: the header, then name, extension,
  // size, date, time, disk and subdirectory in their columns; CR LF.
  EXPECT_EQ(f.read("LIST.TXT"),
            "          DISKLORE Directory Listing December 22, 2026                page 1\r\n"
            "  File name      Size     Last updated     Disk volume Subdirectory\r\n"
            "README   TXT        3   3/14/89   9:10:00  CAT         Root\r\n"
            "LETTER   DOC       10   1/15/90  23:59:58  CAT         \\DOCS\r\n");
}

TEST(Listing, VolumesToADiskFile) {
  Folder f;
  ASSERT_TRUE(make_cat(f));
  f.write("DISKLORE.DRV", "A: cat.img\n");
  Session s(in(f));
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_disk(s, "CAT");
  s.send_keys("V");
  ASSERT_TRUE(s.expect("by free space ")) << s.output();
  s.send_keys("1");
  ASSERT_TRUE(s.expect("Printer, screen or disk output (P/S/D)? ")) << s.output();
  s.send_keys("D");
  ASSERT_TRUE(s.expect("Enter disk file name: ")) << s.output();
  s.send_keys("vols.txt<ret>");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  quit(s);
  // The free space as mtools counts it ("359 424 bytes free").
  ASSERT_TRUE(f.sh("mdir -i cat.img :: | grep 'bytes free' | tr -cd 0-9 > free"));
  char free[12];
  std::snprintf(free, sizeof free, "%11s", f.read("free").c_str());
  EXPECT_EQ(f.read("VOLS.TXT"),
            "            DISKLORE volume listing December 22, 2026                page 1\r\n"
            "  Volume     bytes free   bytes total   files   subdirs   indexed   bootable\r\n"
            "CAT        " +
                std::string(free) + "       362496        2        1    12/22/26      N\r\n");
}

TEST(Listing, AFileSizeLimitGivesTheOutputError) {
  Folder f;
  ASSERT_TRUE(make_many(f));
  f.write("DISKLORE.DRV", "A: many.img\n");
  Options o = in(f);
  o.file_size_limit = 8192;
  Session s(o);
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_disk(s, "MANY");
  print_all(s, "D", "big.txt");
  ASSERT_TRUE(s.expect("Output error (full disk?)")) << s.output();
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  EXPECT_EQ(s.before().find("Hit any key"), std::string::npos);
  EXPECT_NE(statistics(s).find("      1500  files"), std::string::npos);
  quit(s);
  EXPECT_LE(fs::file_size(fs::path(f.dir) / "BIG.TXT"), 8192u);
}

TEST(Listing, APrinterCommandThatEndsAtOnceGivesTheOutputError) {
  Folder f;
  ASSERT_TRUE(make_many(f));
  f.write("DISKLORE.DRV", "A: many.img\nPRN: |true\n");
  Session s(in(f));
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_disk(s, "MANY");
  print_all(s, "P");
  ASSERT_TRUE(s.expect("Ready printer, hit any key... ")) << s.output();
  s.send_keys("<space>");
  ASSERT_TRUE(s.expect("Output error (full disk?)")) << s.output();
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  EXPECT_TRUE(s.running()) << "no death by SIGPIPE";
  quit(s);
}

}  // namespace
}  // namespace disklore::e2e
