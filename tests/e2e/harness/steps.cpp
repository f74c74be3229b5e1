#include "harness/steps.h"

#include <gtest/gtest.h>

namespace disklore::e2e {

void add_disk(Session& s, std::string_view volume, int swaps) {
  s.send_keys("A");
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  for (int i = 0; i < swaps; ++i) s.send_keys("<f12>");
  s.send_keys("<space>");
  ASSERT_TRUE(s.expect("Volume name: " + std::string(volume))) << s.output();
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
}

void print_all(Session& s, std::string_view key, std::string_view file) {
  s.send_keys("P");
  ASSERT_TRUE(s.expect("0 for unsorted:")) << s.output();
  s.send_keys("0<ret>");
  ASSERT_TRUE(s.expect("Output to printer, screen or disk (P/S/D)? ")) << s.output();
  s.send_keys(key);
  if (!file.empty()) {
    ASSERT_TRUE(s.expect("Enter disk file name: ")) << s.output();
    s.send_keys(std::string(file) + "<ret>");
  }
  ASSERT_TRUE(s.expect("0 for all files, ENTER to abort:")) << s.output();
  s.send_keys("0<ret>");
}

void save(Session& s) {
  s.send_keys("W");
  ASSERT_TRUE(s.expect("Name of output file (default DISKLORE.DIR): ")) << s.output();
  s.send_keys("<ret>");
}

std::string statistics(Session& s) {
  s.send_keys("D");
  if (!s.expect("More than 64K bytes of core remaining.")) {
    ADD_FAILURE() << "no statistics: " << s.output();
    return std::string();
  }
  return s.before();
}

void quit(Session& s) {
  s.send_keys("Q");
  ASSERT_TRUE(s.expect("Return to DOS (Y/N)? ")) << s.output();
  s.send_keys("Y");
  EXPECT_EQ(s.wait_exit(), 0);
}

}  // namespace disklore::e2e
