// --help and --version answered on a terminal: the text, status 0, and the
// terminal as it was, since they are answered before it is touched.

#include <gtest/gtest.h>

#include "harness/session.h"

namespace disklore::e2e {
namespace {

TEST(Usage, HelpAndVersionLeaveTheTerminalAlone) {
  struct Case {
    const char* shell;
    const char* first_line;
    const char* last_line;  // none: the text is one line
  };
  const Case cases[] = {
      {"\"$0\" --help; echo status $?", "Usage: disklore [--help | --version]",
       "More: man disklore, man disklore-export, man disklore-find, man disklore-diff,"},
      {"\"$0\" other --version --help; echo status $?", "DISKLORE 2.01\nstatus", nullptr},
  };
  for (const Case& c : cases) {
    Session s({.shell = c.shell});
    ASSERT_TRUE(s.expect(c.first_line)) << s.output();
    if (c.last_line) {
      ASSERT_TRUE(s.expect(c.last_line)) << s.output();
    }
    ASSERT_TRUE(s.expect(" 0")) << s.output();
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(same_modes(s.modes(), s.modes_at_start()));
    EXPECT_EQ(s.output().find("Do you want instructions"), std::string::npos);
  }
}

// The companions name the files they could not read on the standard error;
// on a terminal a name's control bytes show as characters (ESC as an arrow)
// and never clear the screen above.
TEST(Usage, AFileNameInAMessageCannotDriveTheTerminal) {
  for (const char* tool : {DISKLORE_EXPORT_BINARY, DISKLORE_FIND_BINARY}) {
    Session s({.shell = std::string("echo above; \"") + tool +
                        "\" \"$(printf 'x\\033[2Jy.DIR')\"; echo status $?"});
    ASSERT_TRUE(s.expect("status 1")) << tool << s.output();
    EXPECT_TRUE(s.wait_screen("above")) << tool << "the screen was not cleared";
    EXPECT_TRUE(s.wait_screen("x\u2190[2Jy.DIR")) << tool << s.output();
  }
  // The diff says so with its status 2.
  Session s({.shell = std::string("echo above; \"") + DISKLORE_DIFF_BINARY +
                      "\" \"$(printf 'x\\033[2Jy.DIR')\" B.DIR; echo status $?"});
  ASSERT_TRUE(s.expect("status 2")) << s.output();
  EXPECT_TRUE(s.wait_screen("above")) << "the screen was not cleared";
  EXPECT_TRUE(s.wait_screen("x\u2190[2Jy.DIR")) << s.output();
}

}  // namespace
}  // namespace disklore::e2e
