#include "storage/config_file.h"

#include <gtest/gtest.h>

#include "support/memory_files.h"
#include "support/sample_database.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

const char kDefaultConfigHex[] = R"(
  4B 41 54 43 4F 4E 46 49 47 0A    # 0  "KATCONFIG" LF
  B8 0B  2C 01  58 02              # 10 3000 files, 300 disks, 600 subdirectories
  00 00                            # 16 not expert
  50 00  42 00                     # 18 80 columns, 66 lines
  59 59 4E 4E                      # 22 makebak Y, oneline Y, pagepause N, nocomments N
  41 3A 5C 0A                      # 26 "A:\" LF
  41 3A 5C 2A 2E 2A 0A             # 30 "A:\*.*" LF
  01 00                            # 37 one exception
  43 4F 4D 4D 41 4E 44 0A          # 39 "COMMAND" LF
  43 4F 4D 0A                      # 47 "COM" LF
)";

const std::string kReadError = "\aError reading configuration file\n";

// Settings unlike the defaults in every field.
Settings unusual() {
  Settings s;
  s.maxfiles = 5000;
  s.maxdisks = 40;
  s.maxsubdirs = 7;
  s.expert = 1;
  s.prwidth = 132;
  s.prlines = 72;
  s.makebak = 'N';
  s.oneline = 'N';
  s.pagepause = 'Y';
  s.nocomments = 'Y';
  s.idxdrive = "B:\\";
  s.idxpattern = "B:\\*.*";
  s.exceptions = {{"*", "BAK"}, {"README", ""}};
  return s;
}

struct Config {
  Config() : t("", nullptr, &files) {}
  std::string write(const Settings& s) {
    t.ctx.settings = s;
    putconf(t.ctx, "DISKLORE.CNF");
    return files.get("DISKLORE.CNF").value_or("(none)");
  }
  void read(const std::string& bytes) {
    files.put("DISKLORE.CNF", bytes);
    getconf(t.ctx, "DISKLORE.CNF");
  }
  MemoryFiles files;
  TestPlatform t;
};

TEST(Configfile, DefaultsMake51BytesThatReadBack) {
  Config c;
  std::string bytes = c.write(Settings{});
  EXPECT_EQ(bytes.size(), 51u);
  EXPECT_EQ(hex(bytes), hex(unhex(kDefaultConfigHex)));
  EXPECT_EQ(c.t.out(), "");
  c.t.ctx.settings = unusual();
  c.read(bytes);
  EXPECT_EQ(c.t.ctx.settings, Settings{});
  EXPECT_EQ(c.t.out(), "");
}

TEST(Configfile, EverySettingRoundTrips) {
  Config c;
  std::string bytes = c.write(unusual());
  c.t.ctx.settings = Settings{};
  c.read(bytes);
  EXPECT_EQ(c.t.ctx.settings, unusual());
  // "README" without extension: its extension is an empty line.
  EXPECT_TRUE(bytes.ends_with("README\n\n"));
}

TEST(Configfile, EmptyExceptionListIsACountOfZero) {
  Config c;
  Settings s;
  s.exceptions.clear();
  std::string bytes = c.write(s);
  EXPECT_EQ(hex(bytes), hex(unhex(kDefaultConfigHex).substr(0, 37) + std::string("\0\0", 2)));
  c.t.ctx.settings = Settings{};
  c.read(bytes);
  EXPECT_TRUE(c.t.ctx.settings.exceptions.empty());
}

TEST(Configfile, FileCutAfterPrlinesChangesOnlyTheFieldsBeforeTheCut) {
  Config c;
  std::string bytes = c.write(unusual()).substr(0, 22);
  c.t.ctx.settings = Settings{};
  c.read(bytes);
  Settings expected;
  expected.maxfiles = 5000;
  expected.maxdisks = 40;
  expected.maxsubdirs = 7;
  expected.expert = 1;
  expected.prwidth = 132;
  expected.prlines = 72;
  EXPECT_EQ(c.t.ctx.settings, expected);
  EXPECT_EQ(c.t.out(), kReadError);
}

// Whatever prefix of a file is read, each field is either the file's or the
// old one, and the list holds only entries read in full.
TEST(Configfile, EveryPrefixLeavesSoundSettings) {
  Config writer;
  const std::string bytes = writer.write(unusual());
  for (size_t len = 0; len < bytes.size(); ++len) {
    Config c;
    c.read(bytes.substr(0, len));
    EXPECT_EQ(c.t.out(), kReadError) << len;
    const Settings& s = c.t.ctx.settings;
    EXPECT_TRUE(s.maxfiles == 3000 || s.maxfiles == 5000) << len;
    EXPECT_TRUE(s.idxdrive == "A:\\" || s.idxdrive == "B:\\") << len;
    EXPECT_TRUE(s.idxpattern == "A:\\*.*" || s.idxpattern == "B:\\*.*") << len;
    std::vector<ExceptionEntry> full = unusual().exceptions;
    ASSERT_LE(s.exceptions.size(), 2u);
    if (len >= 37) {  // the old list goes once the pattern line is read
      for (size_t i = 0; i < s.exceptions.size(); ++i) EXPECT_EQ(s.exceptions[i], full[i]) << len;
    } else {
      EXPECT_EQ(s.exceptions, Settings{}.exceptions) << len;
    }
  }
}

TEST(Configfile, MagicAgreesInEightCharacters) {
  std::string good = unhex(kDefaultConfigHex);
  for (char ninth : {'G', 'X', ' '}) {
    Config c;
    c.t.ctx.settings = unusual();
    std::string bytes = good;
    bytes[8] = ninth;
    c.read(bytes);
    EXPECT_EQ(c.t.ctx.settings, Settings{}) << ninth;
    EXPECT_EQ(c.t.out(), "");
  }
  Config c;
  c.t.ctx.settings = unusual();
  std::string bytes = good;
  bytes[7] = 'X';
  c.read(bytes);
  EXPECT_EQ(c.t.ctx.settings, unusual());
  EXPECT_EQ(c.t.out(), "\aDISKLORE.CNF is not a DISKLORE configuration file!\n" + kReadError);
}

std::string with_exceptions(int count, int entries) {
  std::string f = unhex(kDefaultConfigHex).substr(0, 37);
  f += static_cast<char>(count);
  f += '\0';
  for (int i = 0; i < entries; ++i) f += "E" + std::to_string(i) + "\nX\n";
  return f;
}

TEST(Configfile, ExceptionCounts) {
  struct Case {
    int count, entries;
    size_t read;
    std::string message;
  };
  for (const Case& k : {Case{0, 0, 0, ""}, Case{10, 10, 10, ""}, Case{11, 11, 10, ""},
                        Case{300, 10, 10, ""}, Case{3, 2, 2, kReadError}}) {
    Config c;
    c.read(with_exceptions(k.count, k.entries));
    EXPECT_EQ(c.t.ctx.settings.exceptions.size(), k.read) << k.count;
    EXPECT_EQ(c.t.out(), k.message) << k.count;
    if (k.read > 0) {
      EXPECT_EQ(c.t.ctx.settings.exceptions.back().name, "E" + std::to_string(k.read - 1));
    }
  }
}

TEST(Configfile, LongLinesAreCutAndTheRestReadAsTheNextField) {
  std::string f =
      unhex(kDefaultConfigHex).substr(0, 37) + std::string("\x01\0", 2) + "LONGNAMEXY\nEXT\n";
  Config c;
  c.read(f);
  // 8 characters fit; the ninth byte is lost; "Y" is the extension, and the
  // count of one entry is reached.
  ASSERT_EQ(c.t.ctx.settings.exceptions.size(), 1u);
  EXPECT_EQ(c.t.ctx.settings.exceptions[0], (ExceptionEntry{"LONGNAME", "Y"}));
}

TEST(Configfile, WordsAndLinesThatCannotBeUsed) {
  struct Case {
    const char* what;
    size_t offset;
    std::string bytes;
    uint16_t maxfiles, prwidth;
    std::string idxdrive;
    std::string message;
  };
  const Case cases[] = {
      {"limit above 16379 is held", 10, "\xFF\x7F", 16379, 80, "A:\\", ""},
      {"limit of 0 is held to 1", 10, std::string("\0\0", 2), 1, 80, "A:\\", ""},
      {"a word of 0xFFFF is a read error and keeps the old value", 18, "\xFF\xFF", 3000, 99, "C:\\",
       kReadError},
      {"an empty drive line keeps the old drive", 26, "\n\n\n\n", 3000, 80, "C:\\", kReadError},
  };
  for (const Case& k : cases) {
    Config c;
    c.t.ctx.settings.prwidth = 99;
    c.t.ctx.settings.idxdrive = "C:\\";
    std::string f = unhex(kDefaultConfigHex);
    f.replace(k.offset, k.bytes.size(), k.bytes);
    c.read(f);
    EXPECT_EQ(c.t.ctx.settings.maxfiles, k.maxfiles) << k.what;
    EXPECT_EQ(c.t.ctx.settings.prwidth, k.prwidth) << k.what;
    EXPECT_EQ(c.t.ctx.settings.idxdrive, k.idxdrive) << k.what;
    EXPECT_EQ(c.t.out(), k.message) << k.what;
  }
}

TEST(Configfile, MissingFile) {
  Config missing;
  getconf(missing.t.ctx, "B:OTHER.CNF");
  EXPECT_EQ(missing.t.out(), "Configuration file B:OTHER.CNF not found, configuration unchanged\n");
  EXPECT_EQ(missing.t.ctx.settings, Settings{});
}

// The configuration is saved as the database is: written whole under the
// temporary name DISKLORE.$$$, pushed onto the medium, then put in place.
// A failure at any step leaves the old file (or none) as it was and
// removes the temporary file.
TEST(Configfile, AFailedSaveLeavesTheOldFile) {
  const std::string tmp = "DISKLORE.$$$";
  const std::string unable = "\aUnable to open DISKLORE.CNF, configuration info not saved\n";
  const std::string write_error = "\aError writing configuration file\n";
  struct Case {
    const char* what;
    Fault fault;
    std::string message;
  };
  const Case cases[] = {
      {"create", {FileOp::kCreate, tmp}, unable},
      {"first write", {FileOp::kWrite, tmp, 1}, write_error},
      {"a full disk at byte 20", {FileOp::kWrite, tmp, 1, 20}, write_error},
      {"flush", {FileOp::kFlush, tmp}, write_error},
      {"close", {FileOp::kClose, tmp}, write_error},
      {"putting it in place", {FileOp::kReplace, tmp}, unable},
  };
  for (const Case& c : cases) {
    for (bool old : {false, true}) {
      Config cfg;
      if (old) cfg.files.put("DISKLORE.CNF", "old");
      cfg.files.fail(c.fault);
      cfg.t.ctx.settings = unusual();
      putconf(cfg.t.ctx, "DISKLORE.CNF");
      EXPECT_EQ(cfg.t.out(), c.message) << c.what;
      EXPECT_EQ(cfg.files.get("DISKLORE.CNF"),
                old ? std::optional<std::string>("old") : std::nullopt)
          << c.what;
      EXPECT_EQ(cfg.files.names().size(), old ? 1u : 0u) << c.what << ": no temporary file left";
    }
  }
}

TEST(Configfile, ASaveGoesByATemporaryNameOfItsOwn) {
  Config c;
  c.files.put("DISKLORE.CNF", "old");
  c.files.put("DISKLORE.$$$", "mine");
  std::string bytes = c.write(Settings{});
  EXPECT_EQ(c.t.out(), "");
  EXPECT_EQ(hex(bytes), hex(unhex(kDefaultConfigHex)));
  EXPECT_EQ(c.files.get("DISKLORE.$$$"), "mine");
  std::vector<std::string> steps;
  for (const std::string& j : c.files.journal())
    if (!j.starts_with("write") && !j.starts_with("exists")) steps.push_back(j);
  EXPECT_EQ(steps, (std::vector<std::string>{"create DISKLORE.$$$ failed", "create DISKLORE.$01",
                                             "flush DISKLORE.$01", "close DISKLORE.$01",
                                             "replace DISKLORE.$01 DISKLORE.CNF"}));
  EXPECT_EQ(c.files.names(), (std::vector<std::string>{"DISKLORE.$$$", "DISKLORE.CNF"}));
}

TEST(Configfile, OutOfMemoryWhileReading) {
  Config c;
  c.files.put("DISKLORE.CNF", unhex(kDefaultConfigHex));
  c.t.ctx.settings = unusual();
  c.t.core.set_budget(c.t.core.used() + 10 + 9);  // the magic buffer and one name, no extension
  getconf(c.t.ctx, "DISKLORE.CNF");
  EXPECT_EQ(c.t.out(), "\aOut of memory in getconf\n");
  EXPECT_TRUE(c.t.ctx.settings.exceptions.empty());
  EXPECT_EQ(c.t.ctx.settings.maxfiles, 3000);
}

}  // namespace
}  // namespace disklore::test
