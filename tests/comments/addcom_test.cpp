// The add-comments screen as a whole: the selection, the walk through the
// order in both directions, what PF5, PF6 and PF7 do to the database, the
// copy buffer, texts a loaded database brings, the screen size and core.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "comment_screen_support.h"
#include "comments/addcom.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

struct Editor {
  explicit Editor(const std::string& keys, bool run = true) : t(keys) {
    t.make_tables();
    build_small(t.ctx);
    if (run) addcom(t.ctx, reports);
  }
  void run() { addcom(t.ctx, reports); }
  TestPlatform t;
  Reports reports;
  FileRec& file(uint16_t f) { return t.ctx.db.file(f); }
};

const Shown kReadme{"WORK", "Root", "README", "", "", ""};
const Shown kPlay{"WORK", "\\GAMES", "PLAY", "EXE", "", "", "fun", ""};

TEST(Addcom, ShowsEachSelectedFileInOrderThenSaysNoMore) {
  Editor e("0<ret><f4><f4>");
  EXPECT_EQ(e.t.out(), all_files_selection() + screen_start() + shown(kReadme) + shown(kPlay) +
                           kNoMore + kLeaving);
  EXPECT_TRUE(e.t.ctx.db.modified);  // showing a file counts as a change
}

TEST(Addcom, AnAbandonedSelectionLeavesTheScreenAndDatabaseAlone) {
  Editor e("<ret>");
  EXPECT_EQ(e.t.out().find("\x1b[H"), std::string::npos);
  EXPECT_FALSE(e.t.ctx.db.modified);
}

TEST(Addcom, FilesTheSelectionRejectsAreNeverShown) {
  Editor e("1<ret>*.EXE<ret><f10>");
  const std::string& out = e.t.out();
  EXPECT_EQ(out.find("README"), std::string::npos);
  EXPECT_NE(out.find(shown(kPlay)), std::string::npos);
}

TEST(Addcom, NoMatchingFileDrawsTheScreenAndLeavesAtOnce) {
  Editor e("1<ret>*.TXT<ret>");
  const std::string& out = e.t.out();
  ASSERT_NE(out.find(screen_start()), std::string::npos);
  EXPECT_EQ(out.substr(out.find(screen_start()) + screen_start().size()), kNoMore + kLeaving);
}

TEST(Addcom, TheWalkFollowsFileorder) {
  Editor e("0<ret><f10>", false);
  e.t.ctx.db.fileorder[0] = 1;
  e.t.ctx.db.fileorder[1] = 0;
  e.run();
  EXPECT_NE(e.t.out().find(screen_start() + shown(kPlay)), std::string::npos);
}

TEST(Addcom, BackwardFromTheFirstFileRunsOffTheStart) {
  Editor e("0<ret><f8><f4>");
  const std::string& out = e.t.out();
  EXPECT_EQ(out.find("PLAY"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - kNoMore.size() - kLeaving.size()), kNoMore + kLeaving);
}

TEST(Addcom, SearchingBackwardShowsTheFileBefore) {
  Editor e("0<ret><f4><f8><f4><f10>");
  const std::string& out = e.t.out();
  const size_t play = out.find(shown(kPlay));
  ASSERT_NE(play, std::string::npos);
  EXPECT_NE(out.find(shown(kReadme), play), std::string::npos);
}

TEST(Addcom, PF5StoresTheTextsAndTheCopyBufferAsTyped) {
  Editor e("0<ret>Old Letters<ret>Mail<f5><f10>");
  EXPECT_EQ(*e.file(0).comment, "Old Letters");  // the case kept
  EXPECT_EQ(*e.file(0).category, "Mail");
  EXPECT_EQ(*e.file(1).comment, "fun");  // not reached by PF5
  Shown next = kPlay;
  next.cbcomment = "Old Letters";
  next.cbcategory = "Mail";
  EXPECT_NE(e.t.out().find(shown(next)), std::string::npos);
  EXPECT_TRUE(e.t.ctx.db.modified);
}

TEST(Addcom, PF5ReplacesAnOldTextAndCountsItsCore) {
  Editor e("0<ret><f4>", false);
  const size_t before = e.t.core.used();
  e.t.console.feed("new one<f5>");
  e.run();
  EXPECT_EQ(*e.file(1).comment, "new one");
  EXPECT_EQ(*e.file(1).category, "");  // the empty field left the old one
  EXPECT_EQ(e.t.core.used(), before - 4 + 8);
}

TEST(Addcom, PF5WithBothFieldsEmptyStoresNothingAndAdvances) {
  Editor e("0<ret><f4><f5>");
  EXPECT_EQ(*e.file(1).comment, "fun");
  EXPECT_NE(e.t.out().find(kNoMore), std::string::npos);
}

TEST(Addcom, PF1CopiesTheFilesCommentElseTheCopyBuffer) {
  Editor e("0<ret>mine<f5><f1><f5><f10>", false);
  e.file(1).comment.reset();
  e.run();
  EXPECT_EQ(*e.file(1).comment, "mine");  // the buffer of the last PF5
  Editor own("0<ret><f4><f1>!<f5><f10>");
  EXPECT_EQ(*own.file(1).comment, "fun!");
}

// PF3 fills each field from its own text: the comment field from the
// file's comment, the category field from the file's category, and from
// the copy buffer's comment and category when the file has none.
TEST(Addcom, PF3FillsEachFieldFromItsOwnText) {
  {
    Editor e("0<ret><f4><f3>!<ret>?<f5><f10>", false);
    e.file(1).category = make_text(e.t.core, "games");
    e.run();
    const Shown play{"WORK", "\\GAMES", "PLAY", "EXE", "", "", "fun", "games"};
    EXPECT_NE(e.t.out().find(shown(play) + "\x1b[13;14Hgames\x1b[K\x1b[12;14Hfun\x1b[K!" +
                             "\x1b[13;19H?" + kNoMore),
              std::string::npos);
    EXPECT_EQ(*e.file(1).comment, "fun!");
    EXPECT_EQ(*e.file(1).category, "games?");
  }
  Editor e("0<ret>mine<ret>Mail<f5><f3><f5><f10>", false);
  e.file(1).comment.reset();
  e.file(1).category.reset();
  e.run();
  Shown play = kPlay;
  play.cbcomment = "mine";
  play.cbcategory = "Mail";
  play.comment = nullptr;
  play.category = nullptr;
  EXPECT_NE(e.t.out().find(shown(play) + "\x1b[13;14HMail\x1b[K\x1b[12;14Hmine\x1b[K" + kNoMore),
            std::string::npos);
  EXPECT_EQ(*e.file(1).comment, "mine");
  EXPECT_EQ(*e.file(1).category, "Mail");
}

TEST(Addcom, PF6AndPF7DeleteAtOnceEvenWhenTheUserLeaves) {
  Editor e("0<ret><f4>ab<left><f6><f7><f10>");
  EXPECT_FALSE(e.file(1).comment);
  EXPECT_FALSE(e.file(1).category);
  const std::string tail = "ab\x1b[12;15H\x1b[9;14H\x1b[K\x1b[12;15H\x1b[10;14H\x1b[K\x1b[12;15H";
  EXPECT_NE(e.t.out().find(shown(kPlay) + tail + kLeaving), std::string::npos);
}

TEST(Addcom, PF2OnAnEmptyCategoryCopiesItAsEmpty) {
  Editor e("0<ret><f4><f2><f10>");
  EXPECT_NE(e.t.out().find(shown(kPlay) + "\x1b[13;14H\x1b[K" + kLeaving), std::string::npos);
}

// A comment or category longer than a field can come only from a database
// file: it is shown in its 64 columns, and PF1 to PF3 take its first 64
// characters.
TEST(Addcom, TextsLongerThanAFieldAreCutToIt) {
  const std::string long_text(100, 'L');
  Editor e("0<ret><f4><f3>x<f5><f10>", false);
  e.file(1).comment = make_text(e.t.core, long_text);
  e.file(1).category = make_text(e.t.core, long_text + "C");
  e.run();
  const std::string& out = e.t.out();
  EXPECT_NE(out.find("\x1b[9;14H" + std::string(64, 'L') + "\x1b[10;14H"), std::string::npos);
  EXPECT_NE(out.find("\x1b[13;14H" + std::string(64, 'L') + "\x1b[K\x1b[12;14H" +
                     std::string(64, 'L') + "\x1b[K\a"),
            std::string::npos);
  EXPECT_EQ(*e.file(1).comment, std::string(64, 'L'));
}

TEST(Addcom, ControlBytesOfStoredTextsNeverReachTheScreen) {
  // On a UTF-8 screen the bytes are their code page 437 characters, laid
  // out by their bytes; on any other screen each is a "?".
  {
    Editor e("0<ret><f10>", false);
    e.file(0).comment = make_text(e.t.core, "\x1b[2J\x07\x9b");
    e.run();
    EXPECT_NE(e.t.out().find("\x1b[9;14H\u2190[2J\u2022\u00a2" + std::string(58, ' ')),
              std::string::npos);
  }
  Editor e("0<ret><f1><f5><f10>", false);
  e.t.console.set_charset(ScreenCharset::kAscii);
  e.file(0).comment = make_text(e.t.core, "\x1b[2J\x07\x9b");
  e.run();
  const std::string& out = e.t.out();
  EXPECT_NE(out.find("\x1b[9;14H?[2J??" + std::string(58, ' ')), std::string::npos);
  EXPECT_NE(out.find("\x1b[12;14H?[2J??\x1b[K"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[2J\x07"), std::string::npos);
  Shown next = kPlay;
  next.cbcomment = "?[2J??";  // the copy buffer shown as harmlessly
  EXPECT_NE(out.find(shown(next)), std::string::npos);
  EXPECT_EQ(*e.file(0).comment, "\x1b[2J\x07\x9b");  // stored as it came
}

TEST(Addcom, ALongPathIsCutToItsColumns) {
  Editor e("0<ret><f4><f10>", false);
  e.t.ctx.db.dirnames[1] = make_text(e.t.core, "\\" + std::string(60, 'D'));
  e.run();
  EXPECT_NE(e.t.out().find("\x1b[3;36H\\" + std::string(43, 'D') + "\x1b[4;12H"),
            std::string::npos);
}

TEST(Addcom, ASmallScreenIsRefusedWithNothingChanged) {
  for (ScreenSize size : {ScreenSize{79, 24}, ScreenSize{80, 23}, ScreenSize{40, 10}}) {
    Editor e("<f1>0<ret><f10>", false);
    e.t.console.size = size;
    e.run();
    EXPECT_EQ(e.t.out(),
              "\n\aThe comment editor needs a screen of 80 columns and 24 rows; "
              "this one has " +
                  std::to_string(size.cols) + " by " + std::to_string(size.rows) +
                  "\nEnlarge the window, or hit any key for the main menu..\n");
    EXPECT_FALSE(e.t.ctx.db.modified);
    EXPECT_EQ(e.t.console.keys_left(), 3u);  // only the key that gave up, whole
  }
}

TEST(Addcom, ALargerScreenOrOneOfNoKnownSizeIsUsed) {
  for (std::optional<ScreenSize> size :
       {std::optional<ScreenSize>(ScreenSize{132, 50}), std::optional<ScreenSize>()}) {
    Editor e("0<ret><f10>", false);
    e.t.console.size = size;
    e.run();
    EXPECT_NE(e.t.out().find(screen_start() + shown(kReadme) + kLeaving), std::string::npos);
  }
}

TEST(Addcom, NoCoreForTheWorkBuffersEndsTheRun) {
  Editor e("0<ret>", false);
  e.t.core.set_budget(e.t.core.used() + 100);
  e.run();
  EXPECT_NE(e.t.out().find(screen_start() + "\a\x1b[24;1HOut of memory in addcom\n" + kLeaving),
            std::string::npos);
  EXPECT_FALSE(e.t.ctx.db.modified);
}

TEST(Addcom, LowCoreIsWarnedOnRowFifteen) {
  Editor e("0<ret><f10>", false);
  e.t.core.set_budget(e.t.core.used() + 5 * 65 + 1000);
  e.run();
  EXPECT_NE(e.t.out().find("\x1b[15;20HWarning, only 1000 bytes of core left   \x1b[13;14H"),
            std::string::npos);
}

TEST(Addcom, NoCoreForAStoredTextEndsTheProgram) {
  Editor e("0<ret>abcdefgh<f5>", false);
  e.t.core.set_budget(e.t.core.used() + 5 * 65 + 4);
  try {
    e.run();
    FAIL() << "PF5 went on without core";
  } catch (const ExitCalled& x) {
    EXPECT_EQ(x.status, 7);
    EXPECT_EQ(x.message, "ALLOC\n");
  }
}

TEST(Addcom, EachKeyIsOneSmallWrite) {
  // Typing a whole field and editing it never redraws the screen.
  Editor e("0<ret>" + std::string(64, 'k') + "<left><ins>z<bs><del><ret>c<f8><f10>");
  const std::string& out = e.t.out();
  const size_t start = out.find(shown(kReadme)) + shown(kReadme).size();
  EXPECT_LT(out.size() - start, 64u + 3 * 150u);
}

TEST(Addcom, EveryEditingKeyIsAnsweredByAtMostOneWriteOfAFewBytes) {
  // On PLAY.EXE (a comment and a category to delete): every key of the
  // table that stays on the file, at the edges of a full field too. The
  // largest answer is PF3's two rows of 64 characters; a redraw of the
  // screen would be well over a thousand bytes.
  std::string lefts;
  for (int i = 0; i < 70; ++i) lefts += "<left>";
  const std::string edits = std::string(64, 'k') + "x<left><ins>z<bs><del><right><ins>" +
                            "<ret>cat<left><left><bs><del><ret><f1><f2><f3><f6><f7><f8><f8>" +
                            "<esc><up><home>" + lefts + "<bs>";
  Editor e("0<ret><f4>" + edits + "<f10>");
  const auto& answers = e.t.console.answers();
  const size_t first = 3, count = parse_keys(edits)->size();  // after 0, ENTER and PF4
  ASSERT_EQ(answers.size(), first + count + 1);
  size_t largest = 0;
  for (size_t i = first; i < first + count; ++i) {
    const auto& a = answers[i];
    SCOPED_TRACE("key " + std::to_string(i - first) + ": " + format_keys({a.key}));
    EXPECT_LE(a.writes.size(), 1u);
    for (size_t n : a.writes) largest = std::max(largest, n);
  }
  EXPECT_LE(largest, 2u * (8 + 64 + 3));
  EXPECT_FALSE(e.file(1).comment);  // PF6 and PF7 reached the file
  EXPECT_FALSE(e.file(1).category);
}

}  // namespace
}  // namespace disklore::test
