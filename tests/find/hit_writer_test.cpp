// A hit's line on a terminal shows the catalogue's texts as the screen
// shows them; into a file or a pipe they keep their bytes.

#include <gtest/gtest.h>

#include <string>

#include "find/find_format.h"
#include "platform/clock.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

TEST(HitWriter, OutsideTextShownOnATerminalAndKeptElsewhere) {
  TestPlatform t;
  t.make_tables();
  add_disk(t.ctx, "WORK       ", 1, 1, 1, 0, 0, 'N');
  add_file(t.ctx, {"CAF\x82", "TXT", pack_date(1990, 1, 15), pack_time(1, 2, 4), 5, 0, 0,
                   "set \x1b]0;title\x07", std::nullopt});
  FileStamp stamp{1, 15, 90, 1, 2, 4};
  const std::string fixed = "TXT        5   1/15/90   1:02:04  WORK        Root  set ";
  struct Case {
    bool shown;
    ScreenCharset charset;
    std::string line;
  };
  const Case cases[] = {
      {false, ScreenCharset::kUtf8, "caf/é.DIR  CAF\x82     " + fixed + "\x1b]0;title\x07\n"},
      {true, ScreenCharset::kUtf8, "caf/é.DIR  CAFé     " + fixed + "←]0;title•\n"},
      {true, ScreenCharset::kAscii, "caf/?.DIR  CAF?     " + fixed + "?]0;title?\n"},
  };
  for (const Case& c : cases) {
    HitWriter w(FindFormat::kListing, c.shown, c.charset);
    w.catalogue("caf/é.DIR", t.ctx.db);
    std::string out;
    w.hit(out, 0, stamp);
    EXPECT_EQ(out, c.line);
  }
}

}  // namespace
}  // namespace disklore::test
