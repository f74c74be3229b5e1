// Ctrl-S end to end: typed while a long listing goes to the screen, it
// holds the output until the next key, which is no input.

#include <gtest/gtest.h>

#include <string>

#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

TEST(HoldOutput, CtrlSHoldsAListingOnTheScreenUntilTheNextKey) {
  Folder f;
  ASSERT_TRUE(make_many(f));
  f.write("DISKLORE.DRV", "A: many.img\n");
  Session s({.dir = f.dir});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_disk(s, "MANY");
  s.send_keys("P");
  ASSERT_TRUE(s.expect("0 for unsorted:")) << s.output();
  s.send_keys("0<ret>");
  ASSERT_TRUE(s.expect("Output to printer, screen or disk (P/S/D)? ")) << s.output();
  s.send_keys("S");
  ASSERT_TRUE(s.expect("0 for all files, ENTER to abort:")) << s.output();
  // Ctrl-S typed ahead of the listing: the program holds at its first
  // write, before a line of the listing can go out.
  s.send("0\r\x13");
  ASSERT_TRUE(s.wait_screen("0 for all files, ENTER to abort:")) << s.screen().text();
  EXPECT_EQ(s.output().find("Hit any key for main menu..."), std::string::npos)
      << "held before the end";
  s.send("\x11");  // Ctrl-Q goes on, and is no key of the menu
  ASSERT_TRUE(s.expect("F1499")) << s.output();
  ASSERT_TRUE(s.expect("Hit any key for main menu...")) << s.output();
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  EXPECT_EQ(s.output().find("What?"), std::string::npos) << s.output();
  quit(s);
}

}  // namespace
}  // namespace disklore::e2e
