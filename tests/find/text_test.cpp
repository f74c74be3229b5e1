// --text over texts of code page 437 letters: every byte of a comment or a
// category is searched as it is held, and a letter finds its capital and
// its small form alike (CAFÉ finds café: É is 90h, é 82h).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "find/find_run.h"
#include "find/shelf.h"

namespace disklore::test {
namespace {

// One catalogue, CAT.DIR, read from memory.
class OneCatalogue : public CatalogueFiles {
 public:
  explicit OneCatalogue(std::string bytes) { files_.put("CAT.DIR", std::move(bytes)); }
  std::unique_ptr<Stream> open(const std::string& path, std::string* why) override {
    std::unique_ptr<Stream> s = files_.open(path, OpenMode::kReadBinary);
    if (!s) *why = "No such file or directory";
    return s;
  }

 private:
  MemoryFiles files_;
};

// The names of the files the find gives for `args` over the catalogue, in
// its order, each followed by a blank.
std::string found(const std::string& bytes, std::vector<std::string> args, bool utf8) {
  args.insert(args.begin(), "--csv");
  FindOptions o = parse_find_options(args, utf8);
  if (!o.error.empty()) return "error: " + o.error;
  Settings settings;
  OneCatalogue files(bytes);
  FindSetup setup{o, settings, files, false, ScreenCharset::kUtf8, 1};
  MemoryFiles out;
  {
    auto s = out.open("OUT", OpenMode::kWriteBinary);
    Writer w(*s);
    const FindOutcome r = run_find(setup, {FindInput{"CAT.DIR", true}}, w,
                                   [](const std::string& m) { ADD_FAILURE() << m; });
    EXPECT_TRUE(r.inputs_read && r.written);
  }
  // catalogue,disk,path,name,...: no field before the name holds a comma.
  const std::string text = *out.get("OUT");
  std::string names;
  for (size_t at = text.find('\n') + 1; at < text.size(); at = text.find('\n', at) + 1) {
    size_t field = at;
    for (int i = 0; i < 3; ++i) field = text.find(',', field) + 1;
    names += text.substr(field, text.find(',', field) - field) + " ";
  }
  return names;
}

void build_cafes(Context& ctx) {
  add_disk(ctx, "CAFES      ", 0, 0, 5, 0, pack_date(1991, 3, 15), 'N');
  const uint16_t d = pack_date(1991, 3, 15);
  add_file(ctx, {"SMALL", "", d, 0, 1, 0, 0, "un caf\x82 noir", std::nullopt});
  add_file(ctx, {"CAPITAL", "", d, 0, 1, 0, 0, std::nullopt, "CAF\x90"});
  add_file(ctx, {"PLAIN", "", d, 0, 1, 0, 0, "cafe", std::nullopt});
  // What a loader that cleared bit 7 made of café.
  add_file(ctx, {"CLEARED", "", d, 0, 1, 0, 0, "caf\x02", std::nullopt});
  add_file(ctx, {"GRAVE", "", d, 0, 1, 0, 0, "tr\x8As rapide", "jeux"});
}

TEST(FindText, CodePage437LettersInAnyCase) {
  const std::string bytes = catalogue_bytes(build_cafes);
  struct Case {
    std::vector<std::string> args;
    bool utf8;
    std::string names;
  };
  const Case cases[] = {
      {{"--text", "caf\u00E9"}, true, "SMALL CAPITAL "},
      {{"--text", "CAF\u00C9"}, true, "SMALL CAPITAL "},
      {{"--text", "caf\x82"}, false, "SMALL CAPITAL "},
      {{"--text", "CAF\x90"}, false, "SMALL CAPITAL "},
      {{"--text", "cafe"}, true, "PLAIN "},
      {{"--text", "tr\u00E8s"}, true, "GRAVE "},
      {{"--text", "RAPIDE TR\x8A"}, false, "GRAVE "},
      {{"--text", "TR\u00C8S"},
       true,
       "error: --text: TR\u00C8S holds a character code page 437 has no form for"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(found(bytes, c.args, c.utf8), c.names) << c.args[1] << (c.utf8 ? " in UTF-8" : "");
}

// The letters of code page 437 with a small and a capital form.
bool same_letter(uint8_t a, uint8_t b) {
  static const uint8_t kPairs[][2] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
                                      {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
                                      {0xE5, 0xE4}, {0xED, 0xE8}};
  if (a == b) return true;
  auto ascii_small = [](uint8_t c) { return c >= 'a' && c <= 'z'; };
  if (ascii_small(a) && b == a - 32) return true;
  if (ascii_small(b) && a == b - 32) return true;
  for (const auto& p : kPairs)
    if ((a == p[0] && b == p[1]) || (a == p[1] && b == p[0])) return true;
  return false;
}

// One file for each byte but LF and the blank (which parts words): B41 has
// the comment "<A>" and the category "[A]". A word of one byte between its
// brackets finds the file of that byte and of the other case of its letter,
// and no other, in the comment and in the category.
TEST(FindText, EveryByteFindsItselfAndTheOtherCaseOfItsLetter) {
  std::vector<std::string> names, comments, categories;
  const std::string all = every_byte_but("\n ");
  for (char b : all) {
    char name[4];
    std::snprintf(name, sizeof name, "B%02X", static_cast<uint8_t>(b));
    names.emplace_back(name);
    comments.push_back(std::string("<") + b + ">");
    categories.push_back(std::string("[") + b + "]");
  }
  TestPlatform t;
  t.make_tables();
  add_disk(t.ctx, "BYTES      ", 0, 0, static_cast<uint16_t>(all.size()), 0, pack_date(1991, 3, 15),
           'N');
  for (size_t i = 0; i < all.size(); ++i)
    add_file(t.ctx, {names[i], "", 0, 0, 1, 0, 0, comments[i], categories[i]});
  MemoryFiles files;
  {
    auto out = files.open("DB", OpenMode::kWriteBinary);
    ASSERT_TRUE(write_database(t.ctx.db, *out));
  }
  const std::string bytes = *files.get("DB");
  for (size_t i = 0; i < all.size(); ++i) {
    std::string expected;
    for (size_t j = 0; j < all.size(); ++j)
      if (same_letter(static_cast<uint8_t>(all[i]), static_cast<uint8_t>(all[j])))
        expected += names[j] + " ";
    EXPECT_EQ(found(bytes, {"--text", comments[i]}, false), expected) << names[i] << " comment";
    EXPECT_EQ(found(bytes, {"--text", categories[i]}, false), expected) << names[i] << " category";
  }
}

}  // namespace
}  // namespace disklore::test
