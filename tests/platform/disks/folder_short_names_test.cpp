#include "platform/host/disks/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace disklore {
namespace {

struct Case {
  const char* what;
  std::vector<std::string> hosts;  // one directory, sorted bytewise
  std::vector<std::string> shorts;
};

TEST(FolderShortNames, AsWindowsGivesThem) {
  const Case cases[] = {
      {"lower case fits once raised", {"readme.txt"}, {"README.TXT"}},
      {"no extension", {"README"}, {"README"}},
      {"one-letter extension", {"a.b"}, {"A.B"}},
      {"blanks force a tail", {"Long File Name.txt"}, {"LONGFI~1.TXT"}},
      {"blank in a short name", {"x y.txt"}, {"XY~1.TXT"}},
      {"directory-like long name", {"Program Files"}, {"PROGRA~1"}},
      {"long base", {"verylongname"}, {"VERYLO~1"}},
      {"last dot gives the extension", {"archive.tar.gz"}, {"ARCHIV~1.GZ"}},
      {"two dots", {"a.b.c"}, {"AB~1.C"}},
      {"extension cut to 3", {"12345678.1234"}, {"123456~1.123"}},
      {"leading dot dropped", {".bashrc"}, {"BASHRC~1"}},
      {"trailing dot", {"abc."}, {"ABC~1"}},
      {"only dots", {"..."}, {"_~1"}},
      {"characters DOS refuses", {"a+b.c"}, {"A_B~1.C"}},
      {"brackets", {"[x].txt"}, {"_X_~1.TXT"}},
      {"one _ per non-ASCII character", {"caf\xc3\xa9.txt"}, {"CAF_~1.TXT"}},
      {"allowed punctuation stays", {"$a&b!(1).x"}, {"$A&B!(1).X"}},
      {"case twins: the first keeps the name", {"README", "readme"}, {"README", "README~1"}},
      {"colliding long names count up",
       {"Long File Name.txt", "Long File Other.txt"},
       {"LONGFI~1.TXT", "LONGFI~2.TXT"}},
      {"a name that fits keeps its form before tails are given",
       {"Long File Name.txt", "longfi~1.txt"},
       {"LONGFI~2.TXT", "LONGFI~1.TXT"}},
      {"different extensions share a tail number",
       {"Long File.c", "Long File.h"},
       {"LONGFI~1.C", "LONGFI~1.H"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(make_short_names(c.hosts), c.shorts) << c.what;
  }
}

TEST(FolderShortNames, TenthTailTakesACharacterOfTheBase) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 11; ++i) hosts.push_back("longname " + std::string(1, char('a' + i)));
  std::vector<std::string> shorts = make_short_names(hosts);
  EXPECT_EQ(shorts[0], "LONGNA~1");
  EXPECT_EQ(shorts[8], "LONGNA~9");
  EXPECT_EQ(shorts[9], "LONGN~10");
  EXPECT_EQ(shorts[10], "LONGN~11");
}

// Every short name must lead back to one host name, and the same folder
// must give the same names, however crowded it is.
TEST(FolderShortNames, ManySimilarNamesStayUniqueAndRepeatable) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 3000; ++i) hosts.push_back("Report " + std::to_string(i) + ".txt");
  for (int i = 1; i < 10; ++i) hosts.push_back("REPORT~" + std::to_string(i) + ".TXT");
  for (int i = 10; i < 60; ++i) hosts.push_back("REPOR~" + std::to_string(i) + ".TXT");
  std::sort(hosts.begin(), hosts.end());
  std::vector<std::string> shorts = make_short_names(hosts);
  std::set<std::string> seen(shorts.begin(), shorts.end());
  EXPECT_EQ(seen.size(), hosts.size());
  for (const std::string& s : shorts) {
    size_t dot = s.find('.');
    EXPECT_LE(dot == std::string::npos ? s.size() : dot, 8u) << s;
  }
  EXPECT_EQ(make_short_names(hosts), shorts);
  // The host names that already are 8.3 names keep them.
  for (size_t i = 0; i < hosts.size(); ++i) {
    if (hosts[i].rfind("REPOR", 0) == 0) {
      EXPECT_EQ(shorts[i], hosts[i]);
    }
  }
}

TEST(FolderShortNames, ExactFormOnlyForValid83Names) {
  struct {
    const char* host;
    std::optional<std::string> exact;
  } cases[] = {
      {"command.com", "COMMAND.COM"},
      {"COMMAND.COM", "COMMAND.COM"},
      {"ABCDEFGH.IJK", "ABCDEFGH.IJK"},
      {"ABCDEFGHI", std::nullopt},
      {"A.BCDE", std::nullopt},
      {".A", std::nullopt},
      {"A.", std::nullopt},
      {"A B", std::nullopt},
      {"A.B.C", std::nullopt},
      {"A;B", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(exact_short_name(c.host), c.exact) << c.host;
}

}  // namespace
}  // namespace disklore
