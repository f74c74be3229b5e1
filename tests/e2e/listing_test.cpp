// The listings end to end: diskettes made with mtools catalogued by the
// real program, printed to a disk file that is compared byte for byte with
// the listing as its layout gives it, and a listing that cannot be written:
// a file size limit reached, a printer command that ends at once.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/session.h"

namespace disklore::e2e {
namespace {

namespace fs = std::filesystem;

// A scratch folder for one test, removed at the end.
class Folder {
 public:
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "disklore-listing-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  // Runs a shell script in the folder; false when it fails.
  bool sh(const std::string& script) const {
    std::string cmd = "cd '" + dir + "' && (export MTOOLS_SKIP_CHECK=1 TZ=UTC; set -e; " + script +
                      ") >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(fs::path(dir) / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(fs::path(dir) / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir;
};

// A 360 KB diskette CAT: README.TXT (3 bytes, 14 March 1989 09:10:00) in
// the root and LETTER.DOC (10 bytes, 15 January 1990 23:59:58) in \DOCS.
bool make_cat(const Folder& f) {
  return f.sh(
      "mformat -C -f 360 -v CAT -i cat.img ::;"
      "printf abc > readme.txt; touch -d '1989-03-14 09:10:00' readme.txt;"
      "printf 0123456789 > letter.doc; touch -d '1990-01-15 23:59:58' letter.doc;"
      "mcopy -m -i cat.img readme.txt ::/README.TXT;"
      "mmd -i cat.img ::/DOCS;"
      "mcopy -m -i cat.img letter.doc ::/DOCS/LETTER.DOC");
}

// A 1.44 MB diskette MANY with 1500 one-byte files in \D: a listing of
// about 93 KB, more than a pipe holds.
bool make_many(const Folder& f) {
  return f.sh(
      "mformat -C -f 1440 -v MANY -i many.img ::; mmd -i many.img ::/D; mkdir src;"
      "i=0; while [ $i -lt 1500 ]; do printf x > src/F$i.TXT; i=$((i+1)); done;"
      "touch -d '1991-02-03 04:05:06' src/*; mcopy -m -i many.img src/* ::/D/");
}

Options in(const Folder& f) {
  return {.env = {{"DISKLORE_TODAY", "2026-12-22"}, {"TZ", "UTC"}}, .dir = f.dir};
}

// A, SPACE, and back to the menu once the diskette in A: is read.
void add_disk(Session& s, const char* name) {
  s.send_keys("A");
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("<space>");
  ASSERT_TRUE(s.expect(std::string("Volume name: ") + name)) << s.output();
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
}

// P with the sort list 0 and selection 0 to output `key` (and the file
// name for D).
void print_all(Session& s, const char* key, const char* file = "") {
  s.send_keys("P");
  ASSERT_TRUE(s.expect("0 for unsorted:")) << s.output();
  s.send_keys("0<ret>");
  ASSERT_TRUE(s.expect("Output to printer, screen or disk (P/S/D)? ")) << s.output();
  s.send_keys(key);
  if (*file) {
    ASSERT_TRUE(s.expect("Enter disk file name: ")) << s.output();
    s.send_keys(std::string(file) + "<ret>");
  }
  ASSERT_TRUE(s.expect("0 for all files, ENTER to abort:")) << s.output();
  s.send_keys("0<ret>");
}

void quit(Session& s) {
  s.send_keys("Q");
  ASSERT_TRUE(s.expect("Return to DOS (Y/N)? ")) << s.output();
  s.send_keys("Y");
  EXPECT_EQ(s.wait_exit(), 0);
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
  // The limit goes to the program through the fork; the test's own limit
  // is put back at once.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 8192;
  setrlimit(RLIMIT_FSIZE, &small);
  Session s(in(f));
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_disk(s, "MANY");
  print_all(s, "D", "big.txt");
  ASSERT_TRUE(s.expect("Output error (full disk?)")) << s.output();
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  EXPECT_EQ(s.before().find("Hit any key"), std::string::npos);
  s.send_keys("D");
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  EXPECT_NE(s.before().find("      1500  files"), std::string::npos) << s.before();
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
