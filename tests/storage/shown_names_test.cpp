// Names from a crafted database file and a crafted configuration file
// reach the screen as characters, never as terminal commands.

#include <gtest/gtest.h>

#include <string>

#include "storage/config_file.h"
#include "storage/getkat.h"
#include "storage/show_config.h"
#include "storage/write_database.h"
#include "support/memory_files.h"
#include "support/sample_database.h"
#include "support/screen_glyphs.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

// A database file whose first file and its disk carry a title set, a clear
// screen, a full reset and an 8-bit CSI in their names, and whose second
// file is on a disk the file does not hold.
std::string crafted_database() {
  TestPlatform t;
  t.make_tables();
  add_disk(t.ctx, "\x1b]0;PWNED\x07 ", 362496, 1024, 2, 0, 0x5D96, 'N');
  add_file(t.ctx, {.name = "\x1b[2J\x1b"
                           "c",
                   .ext = "\x9b"
                          "2J",
                   .disk = 0,
                   .comment = {},
                   .category = {}});
  add_file(t.ctx, {.name = "PLAY", .ext = "EXE", .disk = 0, .comment = {}, .category = {}});
  t.ctx.db.file(1).disk = 1;
  MemoryFiles files;
  auto out = files.open("X", OpenMode::kWriteBinary);
  EXPECT_TRUE(write_database(t.ctx.db, *out));
  out.reset();
  return *files.get("X");
}

TEST(ShownNames, AFailedLoadNamesCraftedFilesAsText) {
  for (const ScreenGlyphs& g : kScreens) {
    MemoryFiles files;
    files.put("DISKLORE.DIR", crafted_database());
    TestPlatform t("<ret>", nullptr, &files);
    t.console.set_charset(g.charset);
    t.make_tables();
    getkat(t.ctx);
    const std::string line = "Last good, first bad: " + g.esc + "[2J" + g.esc + "c." + g.csi +
                             "2J on " + g.esc + "]0;PWNED" + g.bel + "  and PLAY.EXE on \n";
    EXPECT_TRUE(t.out().ends_with(line)) << g.name << "\n" << t.out();
  }
}

// DISKLORE.CNF with the indexing drive ESC "c" and an exception list of a
// title set and an 8-bit CSI (which the line reader, keeping 7 bits, reads
// as ESC).
const char kCraftedConfigHex[] = R"(
  4B 41 54 43 4F 4E 46 49 47 0A    # "KATCONFIG" LF
  B8 0B  2C 01  58 02              # 3000 files, 300 disks, 600 subdirectories
  00 00  50 00  42 00              # not expert, 80 columns, 66 lines
  59 59 4E 4E                      # makebak Y, oneline Y, pagepause N, nocomments N
  1B 63 0A                         # ESC "c" LF
  41 3A 5C 2A 2E 2A 0A             # "A:\*.*" LF
  02 00                            # two exceptions
  1B 5D 30 3B 58 07 0A  9B 32 4A 0A
  43 4F 4D 4D 41 4E 44 0A  43 4F 4D 0A
)";

TEST(ShownNames, TheConfigurationSummaryShowsACraftedFileAsText) {
  for (const ScreenGlyphs& g : kScreens) {
    MemoryFiles files;
    files.put("DISKLORE.CNF", unhex(kCraftedConfigHex));
    TestPlatform t("", nullptr, &files);
    t.console.set_charset(g.charset);
    getconf(t.ctx, "DISKLORE.CNF");
    ASSERT_EQ(t.out(), "");
    show_config(t.ctx);
    const std::string out = t.out();
    EXPECT_TRUE(
        out.starts_with("Current configuration info:\n"
                        "   Disks to be indexed will be read from drive " +
                        g.esc + "c\n"))
        << g.name << "\n"
        << out;
    EXPECT_TRUE(out.ends_with("   Exceptions list: " + g.esc + "]0;X" + g.bel + "." + g.esc +
                              "2J COMMAND.COM \n"))
        << g.name << "\n"
        << out;
  }
}

}  // namespace
}  // namespace disklore::test
