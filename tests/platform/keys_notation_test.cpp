#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace disklore {
namespace {

std::vector<Key> all_keys() {
  std::vector<Key> keys;
  for (int c = 1; c < 256; ++c) keys.push_back(Key::plain(static_cast<uint8_t>(c)));
  for (int s = 0; s < 256; ++s) keys.push_back(Key::extended(static_cast<uint8_t>(s)));
  return keys;
}

TEST(KeyNotation, EveryKeyRoundTrips) {
  for (Key k : all_keys()) {
    std::string text = format_keys({k});
    auto back = parse_keys(text);
    ASSERT_TRUE(back) << text;
    ASSERT_EQ(back->size(), 1u) << text;
    EXPECT_EQ((*back)[0], k) << text << " ch " << int(k.ch) << " scan " << int(k.scan);
  }
}

TEST(KeyNotation, ASequenceRoundTrips) {
  std::vector<Key> keys = all_keys();
  auto back = parse_keys(format_keys(keys));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, keys);
}

TEST(KeyNotation, Names) {
  struct {
    const char* text;
    std::vector<Key> keys;
  } cases[] = {
      {"N<ret>D<f5>", {Key::plain('N'), Key::plain(0x0D), Key::plain('D'), Key::extended(0x3F)}},
      {"<space><lt><bs><esc><tab>",
       {Key::plain(' '), Key::plain('<'), Key::plain(8), Key::plain(0x1B), Key::plain(9)}},
      {"<f1><f10><f11><f12>",
       {Key::extended(0x3B), Key::extended(0x44), Key::extended(0x85), Key::extended(0x86)}},
      {"<up><ins><del><home><end><pgup><pgdn><left><right><down>",
       {Key::extended(0x48), Key::extended(0x52), Key::extended(0x53), Key::extended(0x47),
        Key::extended(0x4F), Key::extended(0x49), Key::extended(0x51), Key::extended(0x4B),
        Key::extended(0x4D), Key::extended(0x50)}},
      {"<c-a><c-z><x7f><s54><nul><unknown><break>",
       {Key::plain(1), Key::plain(26), Key::plain(0x7F), Key::extended(0x54),
        Key::extended(scan::kCtrlAt), Key::extended(scan::kUnknown), Key::brk()}},
      {"", {}},
  };
  for (const auto& c : cases) {
    auto got = parse_keys(c.text);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, c.keys) << c.text;
  }
}

TEST(KeyNotation, InvalidNotation) {
  for (const char* text :
       {"<", "<ret", "<nosuch>", "<f13>", "<x00>", "<xgg>", "<s1>", "<c-1>", "<C-a>", "<>"}) {
    EXPECT_FALSE(parse_keys(text)) << text;
  }
}

}  // namespace
}  // namespace disklore
