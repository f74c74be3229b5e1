// DISKLORE as a user meets it: the real binary on a pseudo-terminal of
// 24 x 80, keys as a terminal sends them, the screen read back.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "harness/session.h"

namespace disklore::e2e {
namespace {

size_t count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Program, StartsInRawModeAndShowsTheMenu) {
  Session s;
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  ASSERT_TRUE(s.wait_screen("Options: A - Add disks to database")) << s.screen().text();
  // The menu's letters are bold, as the program highlights them.
  const Screen& sc = s.screen();
  int menu = -1;
  for (int r = 0; r < sc.rows(); ++r)
    if (sc.row(r).starts_with("Options: A - Add")) menu = r;
  ASSERT_GE(menu, 0) << sc.text();
  EXPECT_TRUE(sc.bold(menu, 13)) << "the A of Add";
  EXPECT_FALSE(sc.bold(menu, 14));
  // The prompt is on the last row with the cursor after it.
  auto [row, col] = sc.cursor();
  EXPECT_EQ(sc.row(row), std::string(kMenuPrompt));
  EXPECT_EQ(col, static_cast<int>(kMenuPrompt.size()) + 1);

  termios t = s.modes();
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
  EXPECT_EQ(t.c_lflag & ISIG, 0u) << "no key sends a signal";
  EXPECT_EQ(t.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(t.c_oflag & (OPOST | ONLCR), static_cast<tcflag_t>(OPOST | ONLCR));
  EXPECT_EQ(t.c_cc[VMIN], 1);
  EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(Program, StatisticsOfTheEmptyDatabase) {
  Session s;
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("D");
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  EXPECT_NE(s.before().find("         0  files"), std::string::npos) << s.before();
  EXPECT_NE(s.before().find("         1  subdirectories"), std::string::npos) << s.before();
  EXPECT_NE(s.before().find("         0  disks"), std::string::npos) << s.before();
  ASSERT_TRUE(s.expect(kMenuPrompt));
}

TEST(Program, ExpertModeHidesTheMenuAndBringsItBack) {
  Session s;
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("X");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  EXPECT_EQ(s.before(), " X\n\n") << "only the echo, the line ends and the prompt";
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  EXPECT_NE(s.before().find("Options: A - Add disks to database"), std::string::npos) << s.before();
}

TEST(Program, CtrlCAtTheMenuDoesNotEndIt) {
  Session s;
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("<break>");
  s.send_keys("D");
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  EXPECT_EQ(s.before().find("What?"), std::string::npos) << "the Ctrl-C is no key";
  ASSERT_TRUE(s.expect(kMenuPrompt));
  // Ctrl-\ and Ctrl-Z are keys like others: no signal, one "What?" each.
  s.send("\x1c\x1a");
  s.send_keys("D");
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  EXPECT_EQ(count(s.before(), "What?"), 2u) << s.before();
  ASSERT_TRUE(s.expect(kMenuPrompt));
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(Program, CtrlCBeforeStartUpIsDoneEndsItWithTheTerminalRestored) {
  Session s;
  ASSERT_TRUE(s.expect("Do you want instructions (Y/N)? ")) << s.output();
  s.send_keys("<break>");
  EXPECT_EQ(s.wait_exit(), 128 + SIGINT);
  EXPECT_TRUE(same_modes(s.modes(), s.modes_at_start()));

  // The instructions are still start-up.
  Session pages;
  ASSERT_TRUE(pages.expect("Do you want instructions (Y/N)? ")) << pages.output();
  pages.send_keys("Y");
  ASSERT_TRUE(pages.expect("Hit any key to continue...")) << pages.output();
  pages.send_keys("<break>");
  EXPECT_EQ(pages.wait_exit(), 128 + SIGINT);
  EXPECT_TRUE(same_modes(pages.modes(), pages.modes_at_start()));
}

// From the configuration questions on, the break handler is in place.
TEST(Program, CtrlCAtTheConfigurationQuestionsIsNoKey) {
  Session s;
  ASSERT_TRUE(s.expect("Do you want instructions (Y/N)? ")) << s.output();
  s.send_keys("N");
  ASSERT_TRUE(s.expect("Do you want to make any changes")) << s.output();
  s.send_keys("<break>");
  s.send_keys("N");
  ASSERT_TRUE(s.expect("Do you want to save configuration info? ")) << s.output();
  EXPECT_EQ(s.before().find("Y or N answer required"), std::string::npos) << s.before();
  s.send_keys("<break>N");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0) << s.output();
}

// Run as a user runs it from a script: the Ctrl-C reaches DISKLORE alone,
// and the shell around it goes on to see how it ended.
TEST(Program, CtrlCReachesNoProcessButTheProgram) {
  Session s({.shell = "\"$0\"; echo status $?"});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("<break>");
  s.send_keys("D");
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  ASSERT_TRUE(s.expect(kMenuPrompt));
  s.send_keys("QY");
  ASSERT_TRUE(s.expect("status 0")) << s.output();
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_TRUE(same_modes(s.modes(), s.modes_at_start()));

  // Before the break handler, the program ends; the shell still goes on.
  Session early({.shell = "\"$0\"; echo status $?"});
  ASSERT_TRUE(early.expect("Do you want instructions (Y/N)? ")) << early.output();
  early.send_keys("<break>");
  ASSERT_TRUE(early.expect("status 130")) << early.output();
  EXPECT_EQ(early.wait_exit(), 0);
  EXPECT_TRUE(same_modes(early.modes(), early.modes_at_start()));
}

// Stopped from outside by a signal it cannot catch, while the shell puts
// its own modes back, the program takes raw mode again when it goes on.
TEST(Program, GoingOnAfterAStopTakesRawModeAgain) {
  Session s;
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.signal(SIGSTOP);
  ASSERT_TRUE(s.wait_stopped());
  s.set_modes(s.modes_at_start());
  s.signal(SIGCONT);
  ASSERT_TRUE(s.wait_raw(true)) << "still in the shell's modes after going on";
  s.send_keys("D");  // one key, no Enter, no echo by the terminal
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  ASSERT_TRUE(s.expect(kMenuPrompt));
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_TRUE(same_modes(s.modes(), s.modes_at_start()));
}

TEST(Program, QuitAsksThenEndsWithStatusZeroAndTheTerminalAsItWas) {
  Session s;
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("Q");
  ASSERT_TRUE(s.expect("Return to DOS (Y/N)? ")) << s.output();
  s.send_keys("N");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << "N goes back to the menu: " << s.output();
  s.send_keys("q");
  ASSERT_TRUE(s.expect("Return to DOS (Y/N)? ")) << s.output();
  s.send_keys("y");
  EXPECT_EQ(s.wait_exit(), 0) << s.output();
  EXPECT_TRUE(same_modes(s.modes(), s.modes_at_start()));
}

TEST(Program, EndOfPipedInputEndsWithNonZeroStatus) {
  Session s({.input = Input::kPipe});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.close_input();
  std::optional<int> status = s.wait_exit();
  ASSERT_TRUE(status) << "a closed input must end the program: " << s.output();
  EXPECT_EQ(*status, 1);
  EXPECT_NE(s.output().find("disklore: the input has ended"), std::string::npos) << s.output();
  EXPECT_TRUE(same_modes(s.modes(), s.modes_at_start())) << "the terminal was never changed";
}

TEST(Program, PipedInputIsTakenByteByByte) {
  Session s({.input = Input::kPipe});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send("DqNXqy");  // all at once, before the program asks
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  ASSERT_TRUE(s.expect("Return to DOS (Y/N)? N")) << s.output();
  ASSERT_TRUE(s.expect("Return to DOS (Y/N)? y")) << s.output();
  EXPECT_EQ(count(s.before(), "Options:"), 1u) << "the menu after N, none after X: " << s.before();
  EXPECT_EQ(s.wait_exit(), 0) << s.output();
}

TEST(Program, HangUpEndsIt) {
  Session s;
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.close_input();
  std::optional<int> status = s.wait_exit();
  ASSERT_TRUE(status) << "a hang-up must end the program";
  EXPECT_NE(*status, 0);
}

TEST(Program, TerminationPutsTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF}) {
    Session s;
    ASSERT_TRUE(start_to_menu(s)) << s.output();
    ASSERT_FALSE(same_modes(s.modes(), s.modes_at_start())) << "raw mode while it runs";
    s.signal(sig);
    EXPECT_EQ(s.wait_exit(), 128 + sig);
    EXPECT_TRUE(same_modes(s.modes(), s.modes_at_start())) << "signal " << sig;
  }
}

TEST(Program, InstructionsPageThroughWithAnyKey) {
  Session s;
  ASSERT_TRUE(s.expect("Do you want instructions (Y/N)? ")) << s.output();
  s.send_keys("y");
  ASSERT_TRUE(s.expect("Hit any key to continue...")) << s.output();
  EXPECT_NE(s.before().find("                       Instructions for DISKLORE\n\n"),
            std::string::npos);
  s.send_keys("<space>");
  ASSERT_TRUE(s.expect("Hit any key to continue...")) << s.output();
  // Each page clears the screen, and its title is at the top: the clear
  // homes the cursor as the PC's console driver did.
  EXPECT_EQ(s.screen().row(0), "                       If you have problems");
  s.send_keys("<ret>");
  ASSERT_TRUE(s.expect("Hit any key to continue...")) << s.output();
  EXPECT_EQ(s.screen().row(0), "                         And now the commercial");
  s.send_keys("z");
  ASSERT_TRUE(reach_menu(s)) << s.output();
}

TEST(Program, AFunctionKeyTurnsTwoPages) {
  // F1 reaches the byte reads as 0 and then its scan code: the 0 turns the
  // first page and the scan code the second at once.
  Session s;
  ASSERT_TRUE(s.expect("Do you want instructions (Y/N)? ")) << s.output();
  s.send_keys("Y");
  ASSERT_TRUE(s.expect("Hit any key to continue...")) << s.output();
  s.send_keys("<f1>");
  ASSERT_TRUE(s.expect("And now the commercial")) << s.output();
  EXPECT_NE(s.before().find("If you have problems"), std::string::npos);
  ASSERT_TRUE(s.expect("Hit any key to continue...")) << s.output();
  s.send_keys("<esc>");  // Escape alone, told from a sequence by the wait
  ASSERT_TRUE(reach_menu(s)) << s.output();
}

TEST(Program, TerminalSequencesAreOneKeyEach) {
  Session s;
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  // A sequence no key table knows is one extended key: at most the two
  // "What?" of its two byte reads (0, then the scan code), never one for
  // each of its bytes, and none of them echoed.
  s.send("\x1b[99~");
  s.send_keys("D");
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  EXPECT_GE(count(s.before(), "What?"), 1u) << s.before();
  EXPECT_LE(count(s.before(), "What?"), 2u) << s.before();
  EXPECT_EQ(s.before().find("99"), std::string::npos) << s.before();
  // The swap key F12 never reaches the program.
  s.send_keys("<f12>D");
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  EXPECT_EQ(count(s.before(), "What?"), 0u) << s.before();
  // Escape is a key like any other here: one "What?".
  s.send_keys("<esc>");
  ASSERT_TRUE(s.expect("What?")) << s.output();
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(Program, DateBefore1986WarnsAndNEndsIt) {
  Session s({.env = {{"DISKLORE_TODAY", "1985-12-31"}}});
  ASSERT_TRUE(s.expect("You have not initialized the date properly.")) << s.output();
  ASSERT_TRUE(s.expect("Do you want to continue (Y/N)? ")) << s.output();
  s.send_keys("N");
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_TRUE(same_modes(s.modes(), s.modes_at_start()));
}

}  // namespace
}  // namespace disklore::e2e
