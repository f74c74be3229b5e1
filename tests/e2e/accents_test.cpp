// Accented letters typed on a UTF-8 terminal stay in the catalogue: a
// comment and a category typed on the C screen, saved with W and loaded
// with G in the next run, come back whole, è (8Ah, an LF with bit 7 set)
// and é (82h) included.

#include <gtest/gtest.h>

#include <string>

#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

TEST(Accents, TypedOnTheCommentScreenSavedAndLoadedWhole) {
  Folder f;
  ASSERT_TRUE(make_cat(f));
  f.write("DISKLORE.DRV", "A: cat.img\n");
  const Options o{.env = {{"LC_ALL", "C.UTF-8"}, {"TZ", "UTC"}}, .dir = f.dir};
  {
    Session s(o);
    ASSERT_TRUE(start_to_menu(s)) << s.output();
    add_disk(s, "CAT");
    s.send_keys("C");
    ASSERT_TRUE(s.expect("ENTER to abort:")) << s.output();
    s.send_keys("0<ret>");
    ASSERT_TRUE(s.wait_screen("README.TXT")) << s.screen().text();
    s.send("Jeu de tir, tr\xc3\xa8s rapide");
    ASSERT_TRUE(s.wait_screen("New comment: Jeu de tir, tr\u00e8s rapide")) << s.screen().text();
    s.send_keys("<ret>");
    s.send("caf\xc3\xa9");
    ASSERT_TRUE(s.wait_screen("   category: caf\u00e9")) << s.screen().text();
    s.send_keys("<f5><f10>");
    ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
    save(s);
    ASSERT_TRUE(s.expect("Written to disk")) << s.output();
    quit(s);
  }
  EXPECT_NE(f.read("DISKLORE.DIR").find("CJeu de tir, tr\x8As rapide\nCcaf\x82\n"),
            std::string::npos);

  Session s(o);
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("G");
  ASSERT_TRUE(s.expect("Name of input file (default DISKLORE.DIR): ")) << s.output();
  s.send_keys("<ret>");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  print_all(s, "D", "list.txt");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  const std::string listing = f.read("LIST.TXT");
  EXPECT_NE(listing.find("Jeu de tir, tr\x8As rapide"), std::string::npos) << listing;
  EXPECT_NE(listing.find("(caf\x82)"), std::string::npos) << listing;
  quit(s);
}

}  // namespace
}  // namespace disklore::e2e
