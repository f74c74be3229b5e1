// A sort keeps no record of its hits, whatever its keys (texts among them
// held as their ranks on the shelf): it reads each catalogue again for
// their output. A catalogue replaced between the
// two readings is complained of and none of its hits written, rather than
// other files written in their place.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "find/find_run.h"
#include "find/find_sort.h"
#include "find/shelf.h"
#include "reports/option_list.h"
#include "reports/sorting.h"

namespace disklore::test {
namespace {

// WORK with its first file's name changed, the number of files kept.
void build_work_renamed(Context& ctx) {
  build_work(ctx);
  ctx.db.file(0).set_name("COMMANDX");
}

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

// The catalogues by name from memory; A.DIR opened a second time holds
// `later`.
class ChangingFiles : public CatalogueFiles {
 public:
  explicit ChangingFiles(std::string later)
      : first_(catalogue_bytes(build_work)),
        later_(std::move(later)),
        other_(catalogue_bytes(build_games)) {}
  std::unique_ptr<Stream> open(const std::string& path, std::string* why) override {
    const std::lock_guard lock(m_);
    if (path == "B.DIR") return std::make_unique<BytesStream>(other_);
    if (path == "A.DIR") return std::make_unique<BytesStream>(opened_++ == 0 ? first_ : later_);
    *why = "No such file or directory";
    return nullptr;
  }

 private:
  std::mutex m_;
  const std::string first_, later_, other_;
  int opened_ = 0;
};

// WORK with the categories of its first two files swapped: texts the shelf
// has, each now on the other file.
void build_work_swapped(Context& ctx) {
  build_work(ctx);
  std::swap(ctx.db.file(0).category, ctx.db.file(1).category);
}

struct Found {
  std::string text;
  std::vector<std::string> complaints;
  bool read = false;
};

Found find(const std::string& later, const std::vector<std::string>& args) {
  FindOptions o = parse_find_options(args, true);
  EXPECT_EQ(o.error, "");
  Settings settings;
  ChangingFiles files(later);
  FindSetup setup{o, settings, files, false, ScreenCharset::kUtf8, 2};
  Found f;
  MemoryFiles out;
  {
    auto s = out.open("OUT", OpenMode::kWriteBinary);
    Writer w(*s);
    const FindOutcome r = run_find(setup, {FindInput{"A.DIR", true}, FindInput{"B.DIR", true}}, w,
                                   [&](const std::string& m) { f.complaints.push_back(m); });
    EXPECT_TRUE(r.written);
    f.read = r.inputs_read;
  }
  f.text = *out.get("OUT");
  return f;
}

// The first field of every line after the header.
std::vector<std::string> catalogues_of(const std::string& text) {
  std::vector<std::string> c;
  for (size_t at = text.find('\n') + 1; at < text.size(); at = text.find('\n', at) + 1)
    c.push_back(text.substr(at, text.find(',', at) - at));
  return c;
}

TEST(FindReread, ACatalogueReplacedBetweenTheReadingsIsComplainedOf) {
  struct Case {
    const char* what;
    std::string later;
    bool by_category;  // found only by a sort by the category
  };
  const Case cases[] = {
      {"another catalogue, fewer files", catalogue_bytes(build_games), false},
      {"as many files, one renamed", catalogue_bytes(build_work_renamed), false},
      {"two categories swapped", catalogue_bytes(build_work_swapped), true},
  };
  for (const char* keys : {"1", "-7,1", "1,4,8,3,-2"}) {
    const std::vector<std::string> args = {"--csv", "--sort", keys};
    const bool by_category = std::string(keys) == "-7,1";
    const Found same = find(catalogue_bytes(build_work), args);
    EXPECT_TRUE(same.read) << keys;
    EXPECT_TRUE(same.complaints.empty()) << keys;
    ASSERT_EQ(catalogues_of(same.text).size(), 9u) << same.text;
    for (const Case& c : cases) {
      if (c.by_category && !by_category) continue;
      const Found f = find(c.later, args);
      EXPECT_FALSE(f.read) << c.what << ", " << keys;
      EXPECT_EQ(f.complaints, std::vector<std::string>{"A.DIR: changed while it was searched"})
          << c.what << ", " << keys;
      EXPECT_EQ(catalogues_of(f.text), std::vector<std::string>(3, "B.DIR")) << c.what;
      // B's hits are written as they were, in their order.
      std::string b_lines;
      for (size_t at = same.text.find('\n') + 1; at < same.text.size();
           at = same.text.find('\n', at) + 1)
        if (same.text.compare(at, 6, "B.DIR,") == 0)
          b_lines += same.text.substr(at, same.text.find('\n', at) + 1 - at);
      EXPECT_EQ(f.text.substr(f.text.find('\n') + 1), b_lines) << c.what << ", " << keys;
    }
  }
}

// By keys of more words than a hit holds, the hits equal by the words
// held are put in order by the rest as they are read again: the order of
// the records' sort.
TEST(FindReread, KeysBeyondTheHeldWordsOrderTheHitsAsTheRecordsSort) {
  TestPlatform a, b;
  a.make_tables();
  b.make_tables();
  build_work(a.ctx);
  build_games(b.ctx);
  std::vector<FoundFile> all;
  for (uint16_t f = 0; f < a.ctx.db.nf; ++f)
    all.push_back({&a.ctx.db, &a.ctx.db.file(f), 0, f, {}});
  for (uint16_t f = 0; f < b.ctx.db.nf; ++f)
    all.push_back({&b.ctx.db, &b.ctx.db.file(f), 1, f, {}});
  for (const char* typed :
       {"5,6,2,-1", "6,-5,2,-1,4", "2,4,8,3", "-4,-3,-8,-7,6,5", "2,1,3,4,5,6,7,8"}) {
    SortKeys keys;
    ASSERT_FALSE(take_sort_keys(read_option_list(typed), keys).has_value());
    ASSERT_GT(sort_words(keys), kHeldSortWords) << typed;
    std::vector<FoundFile> sorted = all;
    sort_found(sorted, keys);
    std::string expected;
    for (const FoundFile& f : sorted)
      expected += std::string(f.catalogue == 0 ? "A.DIR," : "B.DIR,") +
                  std::string(f.file->name.data()) + "." + f.file->ext.data() + " ";
    const Found got = find(catalogue_bytes(build_work), {"--csv", "--sort", typed});
    EXPECT_TRUE(got.complaints.empty()) << typed;
    std::string order;
    for (size_t at = got.text.find('\n') + 1; at < got.text.size();
         at = got.text.find('\n', at) + 1) {
      // catalogue, disk, path, name, extension
      std::vector<std::string> field;
      for (size_t f = at; field.size() < 5; f = got.text.find(',', f) + 1)
        field.push_back(got.text.substr(f, got.text.find(',', f) - f));
      order += field[0] + "," + field[3] + "." + field[4] + " ";
    }
    EXPECT_EQ(order, expected) << typed;
  }
}

}  // namespace
}  // namespace disklore::test
