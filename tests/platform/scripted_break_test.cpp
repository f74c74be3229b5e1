// The scripted console keeps the real console's Ctrl-C contract, so that
// dialogues and listings can be tested with a break typed at any point.

#include <gtest/gtest.h>

#include "support/scripted_console.h"

namespace disklore::test {
namespace {

TEST(ScriptedBreak, ACtrlCIsTakenByTheNextWriteOrRead) {
  FakeBreak breaks;
  ScriptedConsole con(breaks, "a<break>b<break>");
  volatile std::sig_atomic_t flag = 0;
  breaks.install(&flag);
  EXPECT_EQ(con.read_noecho(), 'a');
  con.write("line\n");  // typed while the program wrote
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(con.keys_left(), 2u) << "the key after it stays";
  flag = 0;
  EXPECT_EQ(con.read_noecho(), 'b');
  EXPECT_EQ(flag, 0);
  con.check_break();
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(con.keys_left(), 0u);
}

TEST(ScriptedBreak, ACtrlCAtAChosenWrite) {
  FakeBreak breaks;
  ScriptedConsole con(breaks, "y");
  volatile std::sig_atomic_t flag = 0;
  breaks.install(&flag);
  con.break_at_check(3);
  con.write("1");
  con.check_break();
  EXPECT_EQ(flag, 0);
  con.write("3");
  EXPECT_EQ(flag, 1);
  flag = 0;
  con.write("4");
  EXPECT_EQ(flag, 0) << "once";
  EXPECT_EQ(con.read_noecho(), 'y');
}

TEST(ScriptedBreak, BeforeTheHandlerACtrlCEndsTheProgram) {
  FakeBreak breaks;
  ScriptedConsole con(breaks, "<break>");
  try {
    con.write("Do you want instructions (Y/N)? ");
    FAIL() << "not ended";
  } catch (const ExitCalled& e) {
    EXPECT_EQ(e.status, 130);
  }
  EXPECT_EQ(con.output(), "Do you want instructions (Y/N)? ");
}

}  // namespace
}  // namespace disklore::test
