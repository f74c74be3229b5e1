#include <gtest/gtest.h>

#include <string>

#include "shell/program.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

const std::string kBanner =
    "\x1b[H\x1b[2J"
    "DISKLORE version 2.01 -- a catalogue of every file on every diskette\n"
    "Index your disks, comment the files, find anything, print it all.\n\n";

const std::string kMenu =
    "Options: A - \x1b[1mA\x1b[0mdd disks to database\n"
    "         C - add or modify \x1b[1mC\x1b[0momments for files\n"
    "         D - \x1b[1mD\x1b[0misplay statistics\n"
    "         F - \x1b[1mF\x1b[0mind a file in the database\n"
    "         G - \x1b[1mG\x1b[0met a database from disk\n"
    "         I - change \x1b[1mI\x1b[0mndexing disk drive\n"
    "         L - \x1b[1mL\x1b[0mabel a disk on drive A\n"
    "         N - re\x1b[1mN\x1b[0mame a disk in the database\n"
    "         O - change c\x1b[1mO\x1b[0mnfiguration info\n"
    "         P - \x1b[1mP\x1b[0mrint (and sort)\n"
    "         Q - \x1b[1mQ\x1b[0muit\n"
    "         R - \x1b[1mR\x1b[0memove disk from database\n"
    "         S - \x1b[1mS\x1b[0mort without printing (sets order for adding comments)\n"
    "         V - List \x1b[1mV\x1b[0molumes in database\n"
    "         W - \x1b[1mW\x1b[0mrite database to disk\n"
    "         X - toggle e\x1b[1mX\x1b[0mpert mode (don't print this menu)\n";

// The answers that take the configuration dialogue at start-up through
// without a change and without saving.
const std::string kNoConfigChanges = "nn";

const std::string kPrompt = "Enter option A,C,D,F,G,I,L,N,O,P,Q,R,S,V,W,X: ";

const std::string kEmptyStats =
    "\n         0  files          (3000 max)\n"
    "         1  subdirectories (600 max)\n"
    "         0  disks          (300 max)\n"
    "More than 64K bytes of core remaining.\n";

// Runs the menu loop on the default tables until the keys run out or the
// user quits; true when it ended by quitting.
bool run_menu(TestPlatform& t) {
  t.make_tables();
  t.ctx.settings.idxdrive = "A:\\";
  try {
    menu_loop(t.ctx);
    return true;
  } catch (const ScriptEnded&) {
    return false;
  }
}

TEST(Startup, BannerQuestionsThenMenu) {
  TestPlatform t("n" + kNoConfigChanges + "qy");
  EXPECT_EQ(run_program(t.ctx), 0);
  EXPECT_TRUE(
      t.out().starts_with(kBanner + "Do you want instructions (Y/N)? n\n\n\n" +
                          "Configuration file DISKLORE.CNF not found, configuration unchanged\n"))
      << t.out();
  EXPECT_TRUE(t.out().ends_with("Do you want to save configuration info? n\n\n" + kMenu + kPrompt +
                                "q\n" + "\nReturn to DOS (Y/N)? y\n"))
      << t.out();
  EXPECT_EQ(t.ctx.today.year, 2026);
  EXPECT_EQ(t.ctx.today.month, 12);
  EXPECT_EQ(t.ctx.today.day, 22);
  EXPECT_EQ(t.ctx.db.ns, 1);
  EXPECT_EQ(*t.ctx.db.dirnames[0], "Root");
  EXPECT_EQ(t.breaks.flag(), nullptr) << "quit puts the break handling back";
}

const std::string kDateWarning =
    "You have not initialized the date properly.  This will mess up the\n"
    "date indexed field if you add a new disk to the database, as well\n"
    "as giving an incorrect creation date for any volume labels written.\n"
    "\n\aDo you want to continue (Y/N)? ";

TEST(Startup, DriveMapNoticesShowUnderTheBanner) {
  TestPlatform t("n");
  t.clock.time = DateTime{1985, 1, 1, 0, 0, 0};
  const std::vector<std::string> notices{"DISKLORE.DRV line 3: not understood: Q"};
  run_program(t.ctx, notices);
  EXPECT_TRUE(
      t.out().starts_with(kBanner + "DISKLORE.DRV line 3: not understood: Q\n" + kDateWarning));
}

TEST(Startup, EarlyDateWarnsAndNEndsAtOnce) {
  TestPlatform t("n");
  t.clock.time = DateTime{1985, 12, 31, 10, 0, 0};
  EXPECT_EQ(run_program(t.ctx), 0);
  EXPECT_EQ(t.out(), kBanner + kDateWarning + "n\n");
  EXPECT_EQ(t.breaks.flag(), nullptr) << "nothing installed";
  EXPECT_FALSE(t.ctx.db.has_tables()) << "nothing created";
}

TEST(Startup, EarlyDateYGoesOnWithThatDate) {
  TestPlatform t("yn" + kNoConfigChanges + "qy");
  t.clock.time = DateTime{1985, 12, 31, 10, 0, 0};
  EXPECT_EQ(run_program(t.ctx), 0);
  EXPECT_EQ(t.out().substr(0, kBanner.size() + kDateWarning.size() + 2),
            kBanner + kDateWarning + "y\n");
  EXPECT_EQ(t.ctx.today.year, 1985);
  EXPECT_EQ(t.ctx.today.month, 12);
  EXPECT_EQ(t.ctx.today.day, 31);
}

TEST(Startup, NoCoreForTheDriveBuffersEndsTheProgram) {
  TestPlatform t("n");
  t.core.set_budget(4 + 7 - 1);  // one byte short of the drive and pattern buffers
  try {
    run_program(t.ctx);
    FAIL() << t.out();
  } catch (const ExitCalled& e) {
    EXPECT_EQ(e.status, 7);
    EXPECT_EQ(e.message, "ALLOC\n");
  }
  EXPECT_EQ(t.out(), kBanner + "Do you want instructions (Y/N)? n\n\n\n");
  EXPECT_NE(t.breaks.flag(), nullptr) << "the break handler comes first";
  EXPECT_FALSE(t.ctx.db.has_tables());
}

TEST(Startup, BreakEndsTheProgramOnlyBeforeTheHandler) {
  TestPlatform before("<break>");
  EXPECT_THROW(run_program(before.ctx), ExitCalled);

  TestPlatform after("n" + kNoConfigChanges + "<break>d");
  try {
    run_program(after.ctx);
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(after.ctx.breakflag, 1);
  EXPECT_NE(after.out().find(kEmptyStats), std::string::npos) << "the menu went on";
}

TEST(Menu, StatisticsOfAnEmptyDatabase) {
  TestPlatform t("D");
  run_menu(t);
  EXPECT_EQ(t.out(), "\n" + kMenu + kPrompt + "D\n" + kEmptyStats + "\n" + kMenu + kPrompt);
}

TEST(Menu, LowerCaseKeysRunTheCommand) {
  TestPlatform t("d");
  run_menu(t);
  EXPECT_NE(t.out().find("d\n" + kEmptyStats), std::string::npos);
}

TEST(Menu, ExpertModeHidesTheMenuAndXTwiceRestoresIt) {
  TestPlatform t("xx");
  run_menu(t);
  EXPECT_EQ(t.out(),
            "\n" + kMenu + kPrompt + "x\n" + "\n" + kPrompt + "x\n" + "\n" + kMenu + kPrompt);
  EXPECT_EQ(t.ctx.settings.expert, 0);
}

TEST(Menu, KeysThatAreNoCommandSayWhat) {
  TestPlatform t("<ret>z");
  t.ctx.settings.expert = 1;
  run_menu(t);
  EXPECT_EQ(t.out(), "\n" + kPrompt + "\r\n\n\aWhat?\n" + "\n" + kPrompt + "z\n\n\aWhat?\n" + "\n" +
                         kPrompt);
}

TEST(Menu, AnExtendedKeyIsOneWhatNeverALetter) {
  TestPlatform t("<down>");  // its scan code 50h is the letter P
  t.ctx.settings.expert = 1;
  run_menu(t);
  EXPECT_EQ(t.out(), "\n" + kPrompt + "\n\n\aWhat?\n" + "\n" + kPrompt);
}

TEST(Menu, PreconditionsOfTheCommands) {
  for (char key : std::string("CFPSW")) {
    TestPlatform t(std::string(1, key));
    t.ctx.settings.expert = 1;
    run_menu(t);
    EXPECT_EQ(t.out(), "\n" + kPrompt + key + "\n\aNo files in database!\n\n" + kPrompt) << key;
  }
  for (char key : std::string("NRV")) {
    TestPlatform t(std::string(1, key));
    t.ctx.settings.expert = 1;
    run_menu(t);
    EXPECT_EQ(t.out(), "\n" + kPrompt + key + "\n\aNo disks in database!\n\n" + kPrompt) << key;
  }
}

TEST(Menu, LowCoreWarningInExpertModeToo) {
  TestPlatform t("D");
  t.ctx.settings.expert = 1;
  t.make_tables();
  t.core.set_budget(t.core.used() + 4000);
  try {
    menu_loop(t.ctx);
  } catch (const ScriptEnded&) {
  }
  EXPECT_TRUE(t.out().starts_with("\n\x1b[1mWarning, only 4000 bytes of core left\x1b[0m\n" +
                                  kPrompt + "D\n"))
      << t.out();
  EXPECT_NE(t.out().find("      4000  bytes of (contiguous) core remaining.\n"), std::string::npos);
}

// A database with one disk and one file in it, changed since it was saved.
void add_one_file(TestPlatform& t) {
  auto disk = make_owned<DiskRec>(t.core);
  disk->set_name("WORK       ");
  t.ctx.db.disktab[0] = std::move(disk);
  t.ctx.db.nv = 1;
  auto file = make_owned<FileRec>(t.core);
  file->set_name("README");
  t.ctx.db.filetab[0] = std::move(file);
  t.ctx.db.fileorder[0] = 0;
  t.ctx.db.nf = 1;
  t.ctx.db.modified = true;
}

TEST(Quit, WarnsOnlyWhenUnsavedFilesAreInCore) {
  TestPlatform t("qnqy");
  t.ctx.settings.expert = 1;
  t.make_tables();
  add_one_file(t);
  menu_loop(t.ctx);
  const std::string ask =
      "\aWarning: in core data has not been saved to disk\n\nReturn to DOS (Y/N)? ";
  EXPECT_EQ(t.out(), "\n" + kPrompt + "q\n" + ask + "n\n" + "\n" + kPrompt + "q\n" + ask + "y\n");

  TestPlatform u("qy");
  u.ctx.settings.expert = 1;
  u.make_tables();
  u.ctx.db.modified = true;  // changed, but no files
  menu_loop(u.ctx);
  EXPECT_EQ(u.out(), "\n" + kPrompt + "q\n\nReturn to DOS (Y/N)? y\n");
}

TEST(Fatal, ExitsRestoreAndReport) {
  TestPlatform t;
  try {
    fatal_alloc(t.ctx);
    FAIL();
  } catch (const ExitCalled& e) {
    EXPECT_EQ(e.status, 7);
    EXPECT_EQ(e.message, "ALLOC\n");
  }
  try {
    fatal_abort(t.ctx, "Out of memory in configuration routine");
    FAIL();
  } catch (const ExitCalled& e) {
    EXPECT_EQ(e.status, 255);
    EXPECT_EQ(e.message, "\nABORT:- Out of memory in configuration routine\n");
  }
}

}  // namespace
}  // namespace disklore::test
