// The find selects what F selects: for each criterion, F run on each
// catalogue of the shelf loaded in turn (G, then F with the criterion's
// keys) gives, line for line, the find's listing of the three catalogues
// without the catalogue before each line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "find/find_run.h"
#include "find/shelf.h"
#include "reports/listing_layout.h"
#include "reports/listings.h"
#include "storage/getkat.h"

namespace disklore::test {
namespace {

const std::vector<std::pair<std::string, std::string>> kShelf = {
    {"WORK.DIR", catalogue_bytes(build_work)},
    {"GAMES.DIR", catalogue_bytes(build_games)},
    {"OLD.DIR", version1_bytes()},
};

// A catalogue's bytes read from memory, a stream for each worker.
class BytesStream : public Stream {
 public:
  explicit BytesStream(const std::string& bytes) : bytes_(bytes) {}
  size_t read(void* buffer, size_t n) override {
    n = std::min(n, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  size_t write(const void*, size_t) override { return 0; }
  bool flush() override { return true; }
  bool close() override { return true; }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

// The catalogues by name.
class ShelfFiles : public CatalogueFiles {
 public:
  std::unique_ptr<Stream> open(const std::string& path, std::string* why) override {
    for (const auto& [name, bytes] : kShelf)
      if (name == path) return std::make_unique<BytesStream>(bytes);
    *why = "No such file or directory";
    return nullptr;
  }
};

// The listing lines F shows for `catalogue` after `keys` at its selection.
std::string f_lines(const std::string& catalogue, const std::string& keys) {
  MemoryFiles files;
  for (const auto& [name, bytes] : kShelf)
    if (name == catalogue) files.put(name, bytes);
  TestPlatform t(catalogue + "\r" + keys + " ", nullptr, &files);
  files.add_console("CON", t.console);
  t.make_tables();
  // Every comment and category on the file's line, and one page.
  t.ctx.settings.prwidth = 65535;
  t.ctx.settings.prlines = 65535;
  getkat(t.ctx);
  Reports rep;
  dirlist(t.ctx, rep, 0);
  const std::string& out = t.out();
  const size_t head = out.find(kDirlistColumns);
  const size_t end = out.find("Hit any key");
  if (head == std::string::npos || end == std::string::npos) return "no listing: " + out;
  return out.substr(head + std::string(kDirlistColumns).size(),
                    end - head - std::string(kDirlistColumns).size());
}

// The find's listing of the shelf, each catalogue's lines without the
// catalogue before them.
std::map<std::string, std::string> find_lines(const std::vector<std::string>& args,
                                              std::string* header = nullptr) {
  FindOptions o = parse_find_options(args, true);
  EXPECT_EQ(o.error, "");
  Settings settings;
  ShelfFiles files;
  FindSetup setup{o, settings, files, false, ScreenCharset::kUtf8, 3};
  std::vector<FindInput> inputs;
  for (const auto& c : kShelf) inputs.push_back(FindInput{c.first, true});
  MemoryFiles out;
  {
    auto s = out.open("OUT", OpenMode::kWriteBinary);
    Writer w(*s);
    const FindOutcome r =
        run_find(setup, inputs, w, [](const std::string& m) { ADD_FAILURE() << m; });
    EXPECT_TRUE(r.inputs_read && r.written);
  }
  const std::string text = *out.get("OUT");
  std::map<std::string, std::string> by;
  size_t at = text.find('\n') + 1;
  if (header) *header = text.substr(0, at);
  while (at < text.size()) {
    const size_t end = text.find('\n', at) + 1;
    const std::string line = text.substr(at, end - at);
    const size_t gap = line.find("  ");
    by[line.substr(0, gap)] += line.substr(gap + 2);
    at = end;
  }
  return by;
}

struct Criterion {
  std::vector<std::string> args;
  std::string keys;  // at F's selection
};

TEST(FindSelection, EachCriterionSelectsWhatFSelects) {
  const Criterion cases[] = {
      {{}, "0\r"},
      {{"--name", "GAME*.*"}, "1\rGAME*.*\r"},
      {{"--name", "game?.com"}, "1\rgame?.com\r"},
      {{"--name", "*"}, "1\r*\r"},
      {{"--subdir", "\\GAMES*"}, "2\r\\GAMES*\r"},
      // The root's stored name in any case: the root's files, as F's R*
      // selects them (no other path begins with R).
      {{"--subdir", "Root"}, "2\rR*\r"},
      {{"--subdir", "root"}, "2\rR*\r"},
      {{"--subdir", "ROOT"}, "2\rR*\r"},
      {{"--subdir", "Root*"}, "2\rRoot*\r"},  // a pattern is the dialogue's
      {{"--disk", "WORK"}, "3\rWORK\r"},
      {{"--disk", "w*"}, "3\rw*\r"},
      {{"--category", "GAMES"}, "4\rGAMES\r"},
      {{"--category", "g*"}, "4\rg*\r"},
      {{"--dates", "1/1/90,12/31/91"}, "5\r1/1/90\r12/31/91\r"},
      {{"--dates", ",1/15/90"}, "5\r\r1/15/90\r"},
      {{"--dates", "3/1/91,"}, "5\r3/1/91\r\r"},
      {{"--sizes", "100,5000"}, "6\r100\r5000\r"},
      {{"--sizes", "47845,47845"}, "6\r47845\r47845\r"},
      {{"--commented"}, "7\rY"},
      {{"--uncommented"}, "7\rN"},
      {{"--no-exceptions"}, "8\r"},
      {{"--name", "*.EXE", "--disk", "W*", "--commented"}, "1,3,7\r*.EXE\rW*\rY"},
  };
  EXPECT_NE(f_lines("WORK.DIR", "2\rR*\r"), "") << "the root holds files";
  for (const Criterion& c : cases) {
    std::string header;
    const std::map<std::string, std::string> found = find_lines(c.args, &header);
    EXPECT_EQ(header, std::string("Catalogue") + kDirlistColumns);
    for (const auto& [name, bytes] : kShelf) {
      const auto it = found.find(name);
      EXPECT_EQ(it == found.end() ? std::string() : it->second, f_lines(name, c.keys))
          << name << " with " << c.keys;
    }
  }
}

// --text is the find's own: every word, in any case, in the comment or
// the category.
TEST(FindSelection, TextFindsEveryWordInCommentOrCategory) {
  auto names = [](const std::vector<std::string>& args) {
    std::string n;
    for (const auto& [catalogue, lines] : find_lines(args)) {
      for (size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1)
        n += catalogue + ":" + lines.substr(at, lines.find(' ', at) - at) + " ";
    }
    return n;
  };
  EXPECT_EQ(names({"--text", "fun"}),
            "GAMES.DIR:GAMEOLD OLD.DIR:GAMEV1 WORK.DIR:GAMEONE WORK.DIR:NOTES ");
  EXPECT_EQ(names({"--text", "FUN game"}), "OLD.DIR:GAMEV1 WORK.DIR:GAMEONE ");
  EXPECT_EQ(names({"--text", "games"}),
            "GAMES.DIR:GAMEONE GAMES.DIR:PACMAN WORK.DIR:GAMEONE "
            "WORK.DIR:GAMETWO ");
  EXPECT_EQ(names({"--text", "fun", "--name", "N*.*"}), "WORK.DIR:NOTES ");
  EXPECT_EQ(names({"--text", "nowhere"}), "");
}

TEST(FindSelection, SortedAcrossCatalogues) {
  FindOptions o = parse_find_options({"--sort", "-5,1", "--name", "*.EXE"}, true);
  Settings settings;
  ShelfFiles files;
  FindSetup setup{o, settings, files, false, ScreenCharset::kUtf8, 2};
  std::vector<FindInput> inputs;
  for (const auto& c : kShelf) inputs.push_back(FindInput{c.first, true});
  MemoryFiles out;
  {
    auto s = out.open("OUT", OpenMode::kWriteBinary);
    Writer w(*s);
    run_find(setup, inputs, w, [](const std::string&) {});
  }
  std::string order;
  const std::string text = *out.get("OUT");
  for (size_t at = text.find('\n') + 1; at < text.size(); at = text.find('\n', at) + 1)
    order += text.substr(at, text.find(' ', text.find("  ", at) + 2) - at) + "|";
  // Largest first; the two copies of GAMEONE in the order of the inputs.
  EXPECT_EQ(order, "WORK.DIR  GAMEONE|GAMES.DIR  GAMEONE|GAMES.DIR  GAMEOLD|");
}

}  // namespace
}  // namespace disklore::test
