#include "storage/putkat.h"

#include <gtest/gtest.h>

#include "storage/getkat.h"
#include "storage/safe_save.h"
#include "support/memory_files.h"
#include "support/sample_database.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

const std::string kPrompt = "\nName of output file (default DISKLORE.DIR): ";

// A save of the small database, typed name and answers in `keys`.
struct Save {
  explicit Save(std::string_view keys = "<ret>") : t(keys, nullptr, &files) {
    t.make_tables();
    build_small(t.ctx);
    t.ctx.db.modified = true;
  }
  MemoryFiles files;
  TestPlatform t;
};

std::string small_file() {
  return unhex(kSmallDatabaseHex);
}

TEST(Putkat, WritesTheLayoutByteForByte) {
  Save s;
  putkat(s.t.ctx);
  EXPECT_EQ(s.t.out(), kPrompt + "\n" + "Written to disk\n");
  ASSERT_TRUE(s.files.has("DISKLORE.DIR"));
  EXPECT_EQ(hex(*s.files.get("DISKLORE.DIR")), hex(small_file()));
  EXPECT_FALSE(s.t.ctx.db.modified);
  EXPECT_EQ(s.files.names(), std::vector<std::string>{"DISKLORE.DIR"});
}

TEST(Putkat, WritesAccentedTextsAsTheyStand) {
  MemoryFiles files;
  TestPlatform t("<ret>", nullptr, &files);
  t.make_tables();
  build_accented(t.ctx);
  putkat(t.ctx);
  ASSERT_TRUE(files.has("DISKLORE.DIR"));
  EXPECT_EQ(hex(*files.get("DISKLORE.DIR")), hex(unhex(kAccentedDatabaseHex)));
}

TEST(Putkat, RoundTripKeepsEveryFieldButTheOrder) {
  MemoryFiles files;
  TestPlatform saver("<ret>", nullptr, &files);
  saver.make_tables();
  build_rich(saver.ctx);
  putkat(saver.ctx);
  ASSERT_TRUE(saver.out().ends_with("Written to disk\n"));

  TestPlatform loader("<ret>", nullptr, &files);
  loader.make_tables();
  getkat(loader.ctx);
  EXPECT_EQ(compare_databases(loader.ctx.db, saver.ctx.db), "");
  for (uint16_t i = 0; i < loader.ctx.db.nf; ++i) EXPECT_EQ(loader.ctx.db.fileorder[i], i);
}

// A path, a comment and a category hold any byte but an LF (a path no
// backslash within a name): each goes out as it is and comes back whole,
// and the file after them is read where it was written.
TEST(Putkat, EveryByteButLfComesBackWholeInAPathACommentAndACategory) {
  Save s;
  Database& db = s.t.ctx.db;
  const std::string path = "\\" + every_byte_but("\n\\"), text = every_byte_but("\n");
  ASSERT_EQ(path.size(), 254u);
  ASSERT_EQ(text.size(), 254u);
  db.dirnames[1] = make_text(s.t.core, path);
  db.file(0).comment = make_text(s.t.core, text);
  db.file(0).category = make_text(s.t.core, text);
  putkat(s.t.ctx);
  ASSERT_TRUE(s.t.out().ends_with("Written to disk\n"));
  const std::string bytes = *s.files.get("DISKLORE.DIR");
  EXPECT_NE(bytes.find(path + "\n"), std::string::npos) << "the path as it stands";
  EXPECT_NE(bytes.find("C" + text + "\nC" + text + "\n"), std::string::npos)
      << "the comment and category as they stand";

  TestPlatform loader("<ret>", nullptr, &s.files);
  loader.make_tables();
  getkat(loader.ctx);
  EXPECT_EQ(loader.out(), "\nName of input file (default DISKLORE.DIR): \n\n\nLoading...\n");
  EXPECT_EQ(compare_databases(loader.ctx.db, db), "");
}

// The first save writes the file, the second keeps it as .BAK, the third
// erases that .BAK first.
TEST(Putkat, FirstSecondAndThirdSaveWithBackups) {
  Save s("<ret><ret><ret>");
  std::string saved[3];
  const std::string messages[3] = {
      "Written to disk\n",
      "Old file renamed DISKLORE.BAK\nWritten to disk\n",
      "Erasing old .BAK file\nOld file renamed DISKLORE.BAK\nWritten to disk\n",
  };
  for (int i = 0; i < 3; ++i) {
    s.t.ctx.db.disk(0).free = static_cast<uint32_t>(i);  // tells the saves apart
    s.t.console.clear_output();
    putkat(s.t.ctx);
    EXPECT_EQ(s.t.out(), kPrompt + "\n" + messages[i]) << "save " << i + 1;
    saved[i] = *s.files.get("DISKLORE.DIR");
    if (i > 0) {
      EXPECT_EQ(*s.files.get("DISKLORE.BAK"), saved[i - 1]);
    }
  }
  EXPECT_EQ(s.files.names(), (std::vector<std::string>{"DISKLORE.BAK", "DISKLORE.DIR"}));
}

TEST(Putkat, TypedNameGivesOutputAndBackupNames) {
  Save s("OLD<ret>");
  s.files.put("OLD.DIR", "old");
  putkat(s.t.ctx);
  EXPECT_EQ(s.t.out(), kPrompt + "\x1b[KOLD\n" + "Old file renamed OLD.BAK\nWritten to disk\n");
  EXPECT_EQ(*s.files.get("OLD.BAK"), "old");
  EXPECT_EQ(*s.files.get("OLD.DIR"), small_file());
}

TEST(Putkat, BakExtensionIsRefusedOnlyWithBackupsOn) {
  Save on("X.BAK<ret>");
  putkat(on.t.ctx);
  EXPECT_EQ(on.t.out(), kPrompt + "\x1b[KX.BAK\n" +
                            "\aYou don't really want to use .BAK as the file extension do you?\n");
  EXPECT_TRUE(on.files.names().empty());
  EXPECT_TRUE(on.t.ctx.db.modified);

  Save off("X.BAK<ret>");
  off.t.ctx.settings.makebak = 'N';
  putkat(off.t.ctx);
  EXPECT_EQ(off.t.out(), kPrompt + "\x1b[KX.BAK\n" + "Written to disk\n");
  EXPECT_EQ(*off.files.get("X.BAK"), small_file());
}

TEST(Putkat, BackupsOffAskBeforeWritingOver) {
  const std::string question = "File DISKLORE.DIR already exists, OK to overwrite it (Y/N)? ";
  Save yes("<ret>y");
  yes.t.ctx.settings.makebak = 'N';
  yes.files.put("DISKLORE.DIR", "old");
  yes.files.put("DISKLORE.BAK", "older");
  putkat(yes.t.ctx);
  EXPECT_EQ(yes.t.out(), kPrompt + "\n" + question + "y\n" + "Written to disk\n");
  EXPECT_EQ(*yes.files.get("DISKLORE.DIR"), small_file());
  EXPECT_EQ(*yes.files.get("DISKLORE.BAK"), "older");
  EXPECT_FALSE(yes.t.ctx.db.modified);

  Save no("<ret>n");
  no.t.ctx.settings.makebak = 'N';
  no.files.put("DISKLORE.DIR", "old");
  putkat(no.t.ctx);
  EXPECT_EQ(no.t.out(), kPrompt + "\n" + question + "n\n");
  EXPECT_EQ(*no.files.get("DISKLORE.DIR"), "old");
  EXPECT_EQ(no.files.names().size(), 1u);
  EXPECT_TRUE(no.t.ctx.db.modified);
}

TEST(Putkat, TheNewFileIsCompleteOnTheMediumBeforeTheOldOneIsTouched) {
  Save s;
  s.files.put("DISKLORE.DIR", "old");
  s.files.put("DISKLORE.BAK", "older");
  putkat(s.t.ctx);
  std::vector<std::string> steps;
  for (const std::string& j : s.files.journal())
    if (!j.starts_with("write") && !j.starts_with("exists")) steps.push_back(j);
  EXPECT_EQ(steps, (std::vector<std::string>{"create DISKLORE.$$$", "flush DISKLORE.$$$",
                                             "close DISKLORE.$$$", "remove DISKLORE.BAK",
                                             "rename DISKLORE.DIR DISKLORE.BAK",
                                             "replace DISKLORE.$$$ DISKLORE.DIR"}));
}

TEST(Putkat, TemporaryNamesAvoidTheOutputName) {
  struct Case {
    const char* output;
    int n;
    const char* temp;
  };
  for (const Case& c : {
           Case{"B:\\CAT\\WORK.DIR", 0, "B:\\CAT\\WORK.$$$"},
           Case{"README", 0, "README.$$$"},
           Case{"DISKLORE.DIR", 1, "DISKLORE.$01"},
           Case{"DISKLORE.DIR", 99, "DISKLORE.$99"},
           Case{"DISKLORE.DIR", 100, ""},
           Case{"X.$$$", 0, "X.$01"},
           Case{"x.$$$", 0, "x.$01"},
           Case{"X.$07", 6, "X.$06"},
           Case{"X.$07", 7, "X.$08"},
           Case{"X.$07", 99, ""},
       }) {
    EXPECT_EQ(temp_name(c.output, c.n), c.temp) << c.output << " " << c.n;
  }
}

// A file of the user's that has a temporary name is never written over
// nor removed: the save takes the next name nothing holds, and gives up
// with the open message when none is left.
TEST(Putkat, TemporaryNamesInUseAreLeftAlone) {
  struct Case {
    int taken;  // DISKLORE.$$$, then DISKLORE.$01... already there
    const char* temp;
  };
  for (Case c : {Case{1, "DISKLORE.$01"}, Case{2, "DISKLORE.$02"}, Case{100, nullptr}}) {
    Save s;
    std::vector<std::string> users;
    for (int n = 0; n < c.taken; ++n) {
      users.push_back(temp_name("DISKLORE.DIR", n));
      s.files.put(users.back(), "mine " + users.back());
    }
    putkat(s.t.ctx);
    for (const std::string& u : users) EXPECT_EQ(s.files.get(u), "mine " + u) << c.taken;
    if (c.temp) {
      EXPECT_EQ(s.t.out(), kPrompt + "\n" + "Written to disk\n") << c.taken;
      EXPECT_EQ(s.files.get("DISKLORE.DIR"), small_file()) << c.taken;
      EXPECT_FALSE(s.files.has(c.temp)) << c.taken;
      EXPECT_EQ(s.files.journal().back(), "replace " + std::string(c.temp) + " DISKLORE.DIR");
      EXPECT_FALSE(s.t.ctx.db.modified);
    } else {
      EXPECT_EQ(s.t.out(), kPrompt + "\n" + "\aUnable to open file DISKLORE.DIR for output\n");
      EXPECT_FALSE(s.files.has("DISKLORE.DIR"));
      EXPECT_TRUE(s.t.ctx.db.modified);
    }
    EXPECT_EQ(s.files.names().size(), users.size() + (c.temp ? 1 : 0)) << c.taken;
  }
}

// What is on the disk before a save, and a failure at one of its steps.
struct FailCase {
  const char* what;
  std::vector<std::string> before;  // existing files of the names DIR, BAK
  Fault fault;
  std::string messages;  // after the prompt
};

TEST(Putkat, AFailureAtAnyStepLeavesTheOldFilesAndReportsIt) {
  const std::string dir = "DISKLORE.DIR", bak = "DISKLORE.BAK", tmp = "DISKLORE.$$$";
  const std::string write_error = "\aError writing file\n";
  const std::vector<std::string> none, dir_only{dir}, both{dir, bak};
  const FailCase cases[] = {
      {"create", none, {FileOp::kCreate, tmp}, "\aUnable to open file DISKLORE.DIR for output\n"},
      {"create beside old files",
       both,
       {FileOp::kCreate, tmp},
       "\aUnable to open file DISKLORE.DIR for output\n"},
      {"first write", both, {FileOp::kWrite, tmp, 1}, write_error},
      {"a full disk at byte 30", dir_only, {FileOp::kWrite, tmp, 1, 30}, write_error},
      {"a full disk at the last byte", both, {FileOp::kWrite, tmp, 1, 120}, write_error},
      {"flush", both, {FileOp::kFlush, tmp}, write_error},
      {"close", both, {FileOp::kClose, tmp}, "\aError closing file\n"},
      {"erasing the .BAK",
       both,
       {FileOp::kRemove, bak},
       "\aUnable to erase old .BAK file, new file not saved\n"},
      {"renaming to .BAK",
       dir_only,
       {FileOp::kRename, dir},
       "\aUnable to rename DISKLORE.DIR as DISKLORE.BAK, new file not saved\n"},
      {"renaming to .BAK after erasing the old one",
       both,
       {FileOp::kRename, dir},
       "Erasing old .BAK file\n"
       "\aUnable to rename DISKLORE.DIR as DISKLORE.BAK, new file not saved\n"},
      {"putting the new file in place",
       none,
       {FileOp::kReplace, tmp},
       "\aUnable to rename DISKLORE.$$$ as DISKLORE.DIR, new file not saved\n"},
      {"putting the new file in place after the backup",
       both,
       {FileOp::kReplace, tmp},
       "Erasing old .BAK file\nOld file renamed DISKLORE.BAK\n"
       "\aUnable to rename DISKLORE.$$$ as DISKLORE.DIR, new file not saved\n"},
  };
  // Each case again with a file of the user's named DISKLORE.$$$: the save
  // goes by DISKLORE.$01, and the user's file stays whatever fails.
  for (bool users_temp : {false, true}) {
    const std::string temp = users_temp ? "DISKLORE.$01" : "DISKLORE.$$$";
    for (const FailCase& f : cases) {
      FailCase c = f;
      if (!c.fault.name.ends_with(".DIR") && !c.fault.name.ends_with(".BAK")) c.fault.name = temp;
      for (size_t at = c.messages.find(tmp); at != std::string::npos;
           at = c.messages.find(tmp, at + temp.size()))
        c.messages.replace(at, tmp.size(), temp);
      const std::string what = std::string(c.what) + (users_temp ? ", beside the user's .$$$" : "");
      Save s;
      for (const std::string& name : c.before) s.files.put(name, "old " + name);
      if (users_temp) s.files.put(tmp, "mine");
      s.files.fail(c.fault);
      putkat(s.t.ctx);
      EXPECT_EQ(s.t.out(), kPrompt + "\n" + c.messages) << what;
      EXPECT_TRUE(s.t.ctx.db.modified) << what;
      EXPECT_FALSE(s.files.has(temp)) << what;
      if (users_temp) {
        EXPECT_EQ(s.files.get(tmp), "mine") << what;
      }
      // The old file is where it was; only an old .BAK may be gone, once the
      // new file was safe and the user was told.
      if (!c.before.empty()) {
        EXPECT_EQ(s.files.get(dir), "old " + dir) << what;
      }
      if (c.before.size() == 2 && !s.t.out().starts_with(kPrompt + "\nErasing")) {
        EXPECT_EQ(s.files.get(bak), "old " + bak) << what;
      }
      if (c.before.empty()) {
        EXPECT_EQ(s.files.names().size(), users_temp ? 1u : 0u) << what;
      }
    }
  }
}

// A process killed after any number of steps of a save leaves the old
// file or the new one, whole, under the output name; or the old one as the
// .BAK with the new one complete under the temporary name.
TEST(Putkat, AKilledSaveNeverLeavesTheUserWithoutAGoodCopy) {
  const std::string dir = "DISKLORE.DIR", bak = "DISKLORE.BAK", tmp = "DISKLORE.$$$";
  const std::string fresh = small_file();
  size_t total_steps = 0;
  {
    Save whole;
    whole.files.put(dir, "old");
    whole.files.put(bak, "older");
    putkat(whole.t.ctx);
    total_steps = whole.files.steps();
  }
  for (size_t k = 0; k <= total_steps; ++k) {
    Save s;
    s.files.put(dir, "old");
    s.files.put(bak, "older");
    s.files.kill_after(k);
    putkat(s.t.ctx);
    auto d = s.files.get(dir), b = s.files.get(bak), t = s.files.get(tmp);
    if (d) {
      EXPECT_TRUE(*d == "old" || *d == fresh) << "killed after " << k << " steps";
    } else {
      EXPECT_EQ(b, "old") << k;
      EXPECT_EQ(t, fresh) << k;
    }
    if (d == "old") {
      EXPECT_TRUE(b == "older" || b == std::nullopt) << k;
    }
  }
}

}  // namespace
}  // namespace disklore::test

namespace disklore::test {
namespace {

// A damaged file may give a volume name that ends early with an LF; saved
// again, it is written as the loader reads it, so the file stays readable.
TEST(Putkat, ShortVolumeNameFromADamagedFileIsWrittenAsItWasRead) {
  std::string bytes = small_file();
  bytes.replace(20, 11, "AB\n");
  MemoryFiles files;
  files.put("DISKLORE.DIR", bytes);
  TestPlatform loader("<ret>", nullptr, &files);
  loader.make_tables();
  getkat(loader.ctx);
  ASSERT_EQ(loader.ctx.db.nf, 2);
  EXPECT_EQ(std::string(loader.ctx.db.disk(0).name.data()), "AB\n");
  files.remove("DISKLORE.DIR");
  loader.console.feed("<ret>");
  putkat(loader.ctx);
  EXPECT_EQ(*files.get("DISKLORE.DIR"), bytes);
}

}  // namespace
}  // namespace disklore::test

namespace disklore::test {
namespace {

// The loader reads a text line up to its first LF and keeps at most 254
// characters of it. A path from a deep tree or a comment with a line feed
// typed into it is written as the loader reads it back, so the rest of the
// file stays where the loader looks for it and the whole database loads
// again.
TEST(Putkat, TextsAreWrittenAsTheLoaderReadsThemBack) {
  struct Case {
    const char* what;
    std::string path, comment, category;
    std::string path_back, comment_back, category_back;
  };
  const std::string deep = [] {
    std::string p;
    for (int i = 0; i < 30; ++i) p += "\\LEVELS" + std::to_string(10 + i);  // 270 characters
    return p;
  }();
  const std::string c254(254, 'c'), c300(300, 'c');
  const Case cases[] = {
      {"a path of 270 characters", deep, "fun", "", deep.substr(0, 254), "fun", ""},
      {"254 characters pass whole", "\\GAMES", c254, c254, "\\GAMES", c254, c254},
      {"a comment of 300 characters", "\\GAMES", c300, "x", "\\GAMES", c254, "x"},
      {"a line feed in a comment", "\\GAMES", "two\nlines", "cat\nx", "\\GAMES", "two", "cat"},
      {"8Ah in a category is a letter", "\\GAMES", "fun", "tr\x8As", "\\GAMES", "fun", "tr\x8As"},
  };
  for (const Case& c : cases) {
    Save s;
    Database& db = s.t.ctx.db;
    db.dirnames[1] = make_text(s.t.core, c.path);
    db.file(0).comment = make_text(s.t.core, c.comment);
    db.file(0).category = make_text(s.t.core, c.category);
    putkat(s.t.ctx);
    EXPECT_TRUE(s.t.out().ends_with("Written to disk\n")) << c.what;
    EXPECT_EQ(*db.dirnames[1], c.path) << c.what << ": the database in core is not changed";

    TestPlatform loader("<ret>", nullptr, &s.files);
    loader.make_tables();
    getkat(loader.ctx);
    EXPECT_EQ(loader.out(), "\nName of input file (default DISKLORE.DIR): \n\n\nLoading...\n")
        << c.what;
    const Database& back = loader.ctx.db;
    if (back.nf != 2) {
      ADD_FAILURE() << c.what << ": " << back.nf << " files loaded";
      continue;
    }
    EXPECT_EQ(*back.dirnames[1], c.path_back) << c.what;
    EXPECT_EQ(*back.file(0).comment, c.comment_back) << c.what;
    EXPECT_EQ(*back.file(0).category, c.category_back) << c.what;
    // The file after them is read where it was written.
    EXPECT_EQ(back.file(1).name_sv(), "PLAY") << c.what;
    EXPECT_EQ(back.file(1).subdir, 1) << c.what;
    EXPECT_EQ(*back.file(1).comment, "fun") << c.what;
  }
}

}  // namespace
}  // namespace disklore::test

namespace disklore::test {
namespace {

// A device is no file: the database goes straight to it, with no backup and
// nothing to rename, and the save is done. On DOS a device's name names it
// whatever the folder and extension, so NUL completed to NUL.DIR, and the
// temporary NUL.$$$, are the device too.
TEST(Putkat, ASaveToADeviceGoesStraightToIt) {
  struct Case {
    const char* typed;
    const char* device;
    char makebak;
  };
  for (const Case& c : {Case{"NUL", "NUL", 'Y'}, Case{"NUL", "NUL", 'N'}, Case{"CON", "CON", 'Y'},
                        Case{"B:\\CAT\\PRN", "PRN", 'Y'}}) {
    Save s(std::string(c.typed) + "<ret>");
    s.files.add_device(c.device);
    s.t.ctx.settings.makebak = c.makebak;
    putkat(s.t.ctx);
    EXPECT_EQ(s.t.out(), kPrompt + "\x1b[K" + c.typed + "\n" + "Written to disk\n") << c.typed;
    EXPECT_EQ(hex(s.files.device_output(c.device)), hex(small_file())) << c.typed;
    EXPECT_TRUE(s.files.names().empty()) << c.typed;
    EXPECT_FALSE(s.t.ctx.db.modified) << c.typed;
  }
}

}  // namespace
}  // namespace disklore::test
