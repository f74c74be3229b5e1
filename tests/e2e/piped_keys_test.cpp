// Keys from a pipe in a UTF-8 locale: each byte is one key, as it comes,
// and a Ctrl-S is a key like others, since nobody reads the screen to let
// a hold go. (Typed on a terminal, the keys are characters and Ctrl-S
// holds: comments_test.cpp and hold_output_test.cpp.)

#include <gtest/gtest.h>

#include <string>

#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

Options piped(const Folder& f) {
  return {.input = Input::kPipe, .env = {{"LC_ALL", "C.UTF-8"}}, .dir = f.dir};
}

// A piped 82h is the code page's é at the file name prompt: the pattern
// é*.* selects neither README.TXT nor LETTER.DOC, where a dropped byte would
// leave *.* and select both.
TEST(PipedKeys, ByteAboveSevenFIsACharacterAtAPrompt) {
  Folder f;
  ASSERT_TRUE(make_cat(f));
  f.write("DISKLORE.DRV", "A: cat.img\n");
  Session s(piped(f));
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_disk(s, "CAT");
  s.send_keys("P");
  ASSERT_TRUE(s.expect("0 for unsorted:")) << s.output();
  s.send_keys("0<ret>");
  ASSERT_TRUE(s.expect("Output to printer, screen or disk (P/S/D)? ")) << s.output();
  s.send_keys("D");
  ASSERT_TRUE(s.expect("Enter disk file name: ")) << s.output();
  s.send_keys("list.txt<ret>");
  ASSERT_TRUE(s.expect("0 for all files, ENTER to abort:")) << s.output();
  s.send_keys("1<ret>");
  ASSERT_TRUE(s.expect("Enter file selection spec: ")) << s.output();
  s.send("\x82*.*\r");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  EXPECT_TRUE(s.screen().contains("Enter file selection spec: \u00e9*.*")) << s.screen().text();
  EXPECT_EQ(s.output().find('\a'), std::string::npos) << "no bell";
  ASSERT_TRUE(f.exists("LIST.TXT")) << f.names().size();
  const std::string listing = f.read("LIST.TXT");
  EXPECT_EQ(listing.find("README"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("LETTER"), std::string::npos) << listing;
  quit(s);
}

// A Ctrl-S piped ahead of the statistics' output is a key of the menu, and
// the q after it is the next one: neither is taken to hold the output.
TEST(PipedKeys, CtrlSHoldsNothing) {
  Folder f;
  Session s(piped(f));
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send("D\x13qy");
  s.close_input();
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  ASSERT_TRUE(s.expect("Return to DOS (Y/N)? y")) << s.output();
  EXPECT_EQ(s.wait_exit(), 0) << s.output();
}

}  // namespace
}  // namespace disklore::e2e
