/*
 * Plays scripted keys through the configuration dialogue and checks the exact screen text, the
 * settings and the sizes of the tables made from them. The dialogue shows the settings and asks
 * for changes until the answer is N; only then are changed limits applied to the tables, and the
 * question about saving comes last. At startup it first looks for the configuration file and makes
 * the tables itself, while the tests of the menu mode call make_tables beforehand. Keys must match
 * the questions one for one, so a question added or moved in the dialogue shifts the meaning of
 * every key after it.
 */
#include "storage/setconf.h"

#include <gtest/gtest.h>

#include "storage/config_file.h"
#include "support/memory_files.h"
#include "support/sample_database.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

const std::string kShowDefaults =
    "Current configuration info:\n"
    "   Disks to be indexed will be read from drive A:\n"
    "   Limit of  3000 files\n"
    "              300 disks\n"
    "              600 subdirectories\n"
    "   .BAK files will be created if necessary\n"
    "   Printer is 80 columns wide with 66 lines per page\n"
    "   All information will be printed on one line if possible\n"
    "   Comments and categories will be printed\n"
    "   Printing will not pause at page breaks\n"
    "   Menu display on (non-expert mode)\n"
    "   Exceptions list: COMMAND.COM \n";
// The questions end without a line feed: a test adds the echoed answer and its "\n", as in
// kChanges + "N\n".
const std::string kChanges = "\nDo you want to make any changes or read in a configuration file? ";
const std::string kSave = "Do you want to save configuration info? ";
// Comes after the last N to kChanges, and only if the limits differ from those of the tables while
// disks are in core.
const std::string kErase =
    "\nSize limits cannot be changed with a database in core.\n"
    "Do you want to erase data in core? ";

// The answers to the questions after the limits, keeping every value, and
// "N" to changing the exception list.
const std::string kKeepTheRest = "Y<ret><ret>YNNNN";

// Answers that set the three limits (each a number and ENTER, or ENTER
// alone for the default), then leave the dialogue.
std::string change_limits(std::string_view files, std::string_view disks,
                          std::string_view subdirs) {
  // Y to changes, N to reading a file, drive a, the limits, the rest, and N to more changes. The
  // answers about erasing and saving are left to the caller. With "4000", "", "" the keys begin
  // YNa4000<ret><ret><ret>.
  return "YNa" + std::string(files) + "<ret>" + std::string(disks) + "<ret>" +
         std::string(subdirs) + "<ret>" + kKeepTheRest + "N";
}

// No drives are passed, since these dialogues read no disk. files stands before t because t is
// given its address and must go first when the two are destroyed.
struct Dialogue {
  explicit Dialogue(std::string_view keys) : t(keys, nullptr, &files) {}
  MemoryFiles files;
  TestPlatform t;
  // The size of the table, which follows maxfiles, and not the number of files in it, which is nf.
  size_t capacity_files() const { return t.ctx.db.filetab.size(); }
  // An empty database still counts one subdirectory, the root, so ns is 1 and not 0.
  bool empty_with_root() const {
    const Database& db = t.ctx.db;
    return db.nv == 0 && db.nf == 0 && db.ns == 1 && *db.dirnames[0] == "Root";
  }
};

// A missing file is reported but stops nothing: the defaults stand, and the tables are made of
// them although no limit was changed.
TEST(Setconf, FirstRunWithoutAConfigurationFile) {
  Dialogue d("NN");
  setconf(d.t.ctx, SetconfMode::kStartup);
  EXPECT_EQ(d.t.out(), "Configuration file DISKLORE.CNF not found, configuration unchanged\n" +
                           kShowDefaults + kChanges + "N\n" + kSave + "N\n");
  EXPECT_EQ(d.t.ctx.settings, Settings{});
  EXPECT_TRUE(d.empty_with_root());
  EXPECT_EQ(d.t.ctx.db.filetab.size(), 3000u);
  EXPECT_EQ(d.t.ctx.db.disktab.size(), 300u);
  EXPECT_EQ(d.t.ctx.db.dirnames.size(), 600u);
}

TEST(Setconf, StartupReadsTheConfigurationFileAndMakesTablesOfItsLimits) {
  Dialogue d("NN");
  {
    // putconf is given the name and asks nothing, so the writer needs no keys. It has files of its
    // own, hence the copy into those of d.
    Dialogue writer("");
    writer.t.ctx.settings.maxfiles = 123;
    // The default list holds COMMAND.COM, so an empty one on the screen can only have come from
    // the file.
    writer.t.ctx.settings.exceptions.clear();
    putconf(writer.t.ctx, "DISKLORE.CNF");
    d.files.put("DISKLORE.CNF", *writer.files.get("DISKLORE.CNF"));
  }
  setconf(d.t.ctx, SetconfMode::kStartup);
  EXPECT_TRUE(d.t.out().starts_with("Current configuration info:\n"));
  EXPECT_NE(d.t.out().find("   Limit of   123 files\n"), std::string::npos);
  EXPECT_NE(d.t.out().find("   Menu display on (non-expert mode)\nException list is empty\n"),
            std::string::npos);
  EXPECT_EQ(d.capacity_files(), 123u);
}

TEST(Setconf, EveryQuestionInOrder) {
  Dialogue d("YNb5000<ret>40<ret>7<ret>N132<ret>72<ret>NYYYNNN");
  d.t.make_tables();
  setconf(d.t.ctx, SetconfMode::kMenu);
  // A default is shown in a field of eight columns, such as 3000 and four spaces. When a number is
  // typed, the cursor goes back over those eight columns and the line is erased from there, so the
  // new number takes the place of the old.
  const std::string number = "\x1b[8D\x1b[K";
  const std::string expected =
      kShowDefaults + kChanges + "Y\n" + "\nRead a configuration file? N\n" +
      "Which disk drive will be used for diskettes to be indexed? b" +
      "\n\nNote: this does not change the logged drive\n"
      "(the drive used for Get/Write if not explicitly specified).\n" +
      "Enter max number of files: 3000    " + number + "5000\n" +
      "Enter max number of disks: 300     " + number + "40\n" +
      "Enter max number of subdirectories: 600     " + number + "7\n" +
      "Do you want to create .BAK files? N\n" + "Enter printer width (columns): 80      " + number +
      "132\n" + "Enter lines per page on printer: 66      " + number + "72\n" +
      "Print all info on the same line if possible? N\n" + "Pause at end of page? Y\n" +
      "Skip printing comments and categories? Y\n" +
      "Start in expert mode (menu display off)? Y\n" +
      "Do you want to change the exception list? N\n" +
      "Current configuration info:\n"
      "   Disks to be indexed will be read from drive B:\n"
      "   Limit of  5000 files\n"
      "               40 disks\n"
      "                7 subdirectories\n"
      "   .BAK files will not be created\n"
      "   Printer is 132 columns wide with 72 lines per page\n"
      "   Comments and categories, if printed, will be on separate lines\n"
      "   Comments and categories will not be printed\n"
      "   Printing will pause at page breaks\n"
      "   Menu display off (expert mode)\n"
      "   Exceptions list: COMMAND.COM \n" +
      kChanges + "N\n" + "\n" /* freeall of the empty database */ + kSave + "N\n";
  EXPECT_EQ(d.t.out(), expected);
  // The drive typed as b is echoed as typed but kept as a capital.
  EXPECT_EQ(d.t.ctx.settings.idxpattern, "B:\\*.*");
  EXPECT_EQ(d.t.ctx.settings.expert, 1);
  EXPECT_EQ(d.t.ctx.settings.makebak, 'N');
  EXPECT_EQ(d.capacity_files(), 5000u);
  EXPECT_EQ(d.t.ctx.db.dirnames.size(), 7u);
  EXPECT_TRUE(d.empty_with_root());
}

TEST(Setconf, LimitsAreHeldToWhatTheTablesCanHold) {
  struct Case {
    const char *files, *disks, *subdirs;
    uint16_t maxfiles, maxdisks, maxsubdirs;
    bool limited_message;
  };
  // The last case needs the limits held before the number is narrowed to 16 bits: 70000 would
  // otherwise wrap to 4464, and -1 would become 65535 and end as 16379 instead of 1.
  const Case cases[] = {
      {"20000", "20000", "20000", 16379, 16379, 16379, true},
      {"16379", "16379", "16379", 16379, 16379, 16379, false},
      {"0", "0", "0", 1, 1, 1, false},
      {"70000", "-1", "65535", 16379, 1, 16379, true},
  };
  for (const Case& c : cases) {
    Dialogue d(change_limits(c.files, c.disks, c.subdirs) + "N");
    setconf(d.t.ctx, SetconfMode::kStartup);
    const Settings& s = d.t.ctx.settings;
    EXPECT_EQ(s.maxfiles, c.maxfiles) << c.files;
    EXPECT_EQ(s.maxdisks, c.maxdisks) << c.disks;
    EXPECT_EQ(s.maxsubdirs, c.maxsubdirs) << c.subdirs;
    // The message is looked for between the number of files and the next question. Too many disks
    // or subdirectories are cut to 16379 without a word, which the check for a single "Limited to"
    // below confirms.
    const std::string limited =
        std::string(c.files) + "\nLimited to 16379\nEnter max number of disks";
    EXPECT_EQ(d.t.out().find(limited) != std::string::npos, c.limited_message) << c.files;
    EXPECT_EQ(d.t.out().find("Limited to"), d.t.out().rfind("Limited to")) << "said once";
    EXPECT_EQ(d.t.ctx.db.filetab.size(), c.maxfiles);
    EXPECT_EQ(d.t.ctx.db.disktab.size(), c.maxdisks);
    EXPECT_EQ(d.t.ctx.db.dirnames.size(), c.maxsubdirs);
    EXPECT_TRUE(d.empty_with_root()) << c.files;
  }
}

TEST(Setconf, ChangedLimitsWithDisksInCoreAskBeforeErasing) {
  // The first N refuses to erase, the second to save. Refusing puts maxfiles back to 3000, so the
  // settings still agree with the tables that were kept.
  Dialogue keep(change_limits("4000", "", "") + "NN");
  keep.t.make_tables();
  build_small(keep.t.ctx);
  keep.t.ctx.db.modified = true;
  setconf(keep.t.ctx, SetconfMode::kMenu);
  EXPECT_TRUE(keep.t.out().ends_with(kChanges + "N\n" + kErase + "N\n" + kSave + "N\n"));
  EXPECT_EQ(keep.t.ctx.settings.maxfiles, 3000);
  EXPECT_EQ(keep.t.ctx.settings.makebak, 'Y');
  EXPECT_EQ(keep.capacity_files(), 3000u);
  EXPECT_EQ(keep.t.ctx.db.nf, 2);

  Dialogue erase(change_limits("4000", "", "") + "YN");
  erase.t.make_tables();
  build_small(erase.t.ctx);
  erase.t.ctx.db.modified = true;
  setconf(erase.t.ctx, SetconfMode::kMenu);
  EXPECT_TRUE(erase.t.out().ends_with(
      kChanges + "N\n" + kErase + "Y\n" +
      "Freeing previously used space, may take a while for large database...\n" + kSave + "N\n"));
  EXPECT_EQ(erase.t.ctx.settings.maxfiles, 4000);
  EXPECT_EQ(erase.capacity_files(), 4000u);
  EXPECT_TRUE(erase.empty_with_root());
}

TEST(Setconf, UnchangedLimitsKeepTheDatabase) {
  // The limits are typed in full but equal the current ones. It is the values that count, so
  // nothing is erased or asked.
  Dialogue d(change_limits("3000", "300", "600") + "N");
  d.t.make_tables();
  build_small(d.t.ctx);
  setconf(d.t.ctx, SetconfMode::kMenu);
  EXPECT_TRUE(d.t.out().ends_with(kChanges + "N\n" + kSave + "N\n"));
  EXPECT_EQ(d.t.ctx.db.nf, 2);
}

TEST(Setconf, ReadingAConfigurationFileAppliesItsLimits) {
  // Y to changes, Y to reading a file, its name, N to more changes, Y to erasing, N to saving.
  // Reading a file skips the single questions and goes back to showing the settings.
  Dialogue d("YYOTHER<ret>NYN");
  {
    Dialogue writer("");
    writer.t.ctx.settings.maxfiles = 20000;  // a file may hold more than the dialogue takes
    putconf(writer.t.ctx, "OTHER.CNF");
    d.files.put("OTHER.CNF", *writer.files.get("OTHER.CNF"));
  }
  d.t.make_tables();
  build_small(d.t.ctx);
  setconf(d.t.ctx, SetconfMode::kMenu);
  EXPECT_NE(d.t.out().find("\nRead a configuration file? Y\n"
                           "Enter configuration file name (default is DISKLORE.CNF): \x1b[KOTHER\n"
                           "Current configuration info:\n"),
            std::string::npos);
  EXPECT_NE(d.t.out().find(kErase + "Y\n"), std::string::npos);
  // The 20000 from the file is cut to the same ceiling as a typed number.
  EXPECT_EQ(d.t.ctx.settings.maxfiles, 16379);
  EXPECT_EQ(d.capacity_files(), 16379u);
}

TEST(Setconf, ExceptionLists) {
  struct Case {
    const char* what;
    std::string lines;
    size_t count;
    std::string shown;
  };
  // An empty line ends a list of fewer than ten. On the screen the line breaks once, after the
  // fourth name, if more follow, and a name without a dot gets one: README is shown as README.
  // with its dot.
  const Case cases[] = {
      {"seven on two lines", "A.B<ret>C.D<ret>E.F<ret>G.H<ret>I.J<ret>K.L<ret>M.N<ret><ret>", 7,
       "   Exceptions list: A.B C.D E.F G.H \n                  I.J K.L M.N \n"},
      {"four on one line", "*.BAK<ret>README<ret>*.$$$<ret>X*.*<ret><ret>", 4,
       "   Exceptions list: *.BAK README. *.$$$ X*.* \n"},
      {"none", "<ret>", 0, "Exception list is empty\n"},
      // After the tenth entry the list ends without reading another line.
      {"ten", "0<ret>1<ret>2<ret>3<ret>4<ret>5<ret>6<ret>7<ret>8<ret>9<ret>", 10,
       "   Exceptions list: 0. 1. 2. 3. \n                  4. 5. 6. 7. 8. 9. \n"},
  };
  for (const Case& c : cases) {
    Dialogue d("YNa<ret><ret><ret>Y<ret><ret>YNNNY" + c.lines + "NN");
    d.t.make_tables();
    setconf(d.t.ctx, SetconfMode::kMenu);
    EXPECT_EQ(d.t.ctx.settings.exceptions.size(), c.count) << c.what;
    const std::string& out = d.t.out();
    // The first showing still has the default list; the new one is in the last.
    size_t second_show = out.rfind("Current configuration info:\n");
    EXPECT_NE(out.find("   Menu display on (non-expert mode)\n" + c.shown + kChanges, second_show),
              std::string::npos)
        << c.what << ": " << out.substr(second_show);
    // With ten entries, reading one more line would swallow the NN meant for the two closing
    // questions.
    EXPECT_EQ(d.t.console.keys_left(), 0u) << c.what;
  }
}

TEST(Setconf, SavingTheConfiguration) {
  Dialogue d("NY<ret>");
  setconf(d.t.ctx, SetconfMode::kStartup);
  EXPECT_TRUE(d.t.out().ends_with(kSave + "Y\n" +
                                  "Enter configuration file name (default is DISKLORE.CNF): \n"));
  ASSERT_TRUE(d.files.has("DISKLORE.CNF"));
  // The length for the default settings, so a change to the file's layout shows up here.
  EXPECT_EQ(d.files.get("DISKLORE.CNF")->size(), 51u);
}

TEST(Setconf, TablesThatCannotBeMadeEndTheProgram) {
  // One key is enough, because the tables are made before the question about saving.
  Dialogue d("N");
  // Set before setconf runs, and too small for the default tables. The exit arrives as an
  // exception, so the test can check the status and the message.
  d.t.core.set_budget(1000);
  try {
    setconf(d.t.ctx, SetconfMode::kStartup);
    FAIL() << "the program went on";
  } catch (const ExitCalled& e) {
    EXPECT_EQ(e.status, 255);
    EXPECT_EQ(e.message, "\nABORT:- Out of memory in configuration routine\n");
  }
}

}  // namespace
}  // namespace disklore::test
