// The checksums file through W and G: written beside the catalogue in the
// same safe save, kept with the backup, loaded again, and dropped line by
// line when damaged while the catalogue still loads.
#include <gtest/gtest.h>

#include <map>

#include "storage/getkat.h"
#include "storage/putkat.h"
#include "storage/sum_file.h"
#include "support/memory_files.h"
#include "support/sample_database.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

const std::string kPrompt = "\nName of output file (default DISKLORE.DIR): ";

Sums one_sum(uint32_t crc) {
  Sums s;
  s.known = Sums::kCrc32;
  s.crc32 = crc;
  return s;
}

// The rich database, the checksums of its first file and disk telling
// one save from another.
struct Saver {
  explicit Saver(MemoryFiles& files, std::string_view keys = "<ret>") : t(keys, nullptr, &files) {
    t.make_tables();
    build_rich(t.ctx);
    t.ctx.db.modified = true;
  }
  void mark(uint32_t n) {
    t.ctx.db.sums.set_file(t.ctx.db.file(0), one_sum(n));
    t.ctx.db.sums.set_images(t.ctx.db.disk(1), {ImageSums{"W.IMG", n, one_sum(n)}});
  }
  std::string sums_text() const {
    Database& db = const_cast<Database&>(t.ctx.db);
    MemoryFiles f;
    Created c = f.create_new("S");
    EXPECT_TRUE(write_sums(records_of(db), db.sums, *c.stream));
    return *f.get("S");
  }
  TestPlatform t;
};

TEST(SumSave, TheChecksumsFileGoesWithTheCatalogueAndItsBackup) {
  MemoryFiles files;
  Saver s(files, "<ret><ret><ret>");
  std::string sums[3], cats[3];
  for (uint32_t i = 0; i < 3; ++i) {
    s.mark(i + 1);
    s.t.ctx.db.disk(0).free = i;
    s.t.console.clear_output();
    putkat(s.t.ctx);
    ASSERT_TRUE(s.t.out().ends_with("Written to disk\n")) << s.t.out();
    sums[i] = s.sums_text();
    cats[i] = *files.get("DISKLORE.DIR");
    EXPECT_EQ(files.get("DISKLORE.DIR.SUM"), sums[i]) << i;
    if (i > 0) {
      EXPECT_EQ(files.get("DISKLORE.BAK"), cats[i - 1]) << i;
      EXPECT_EQ(files.get("DISKLORE.BAK.SUM"), sums[i - 1]) << i;
    }
  }
  EXPECT_EQ(files.names(), (std::vector<std::string>{"DISKLORE.BAK", "DISKLORE.BAK.SUM",
                                                     "DISKLORE.DIR", "DISKLORE.DIR.SUM"}));
  // G of either gives each its own.
  for (const char* name : {"DISKLORE.DIR", "DISKLORE.BAK"}) {
    TestPlatform loader(std::string(name) + "<ret>", nullptr, &files);
    loader.make_tables();
    getkat(loader.ctx);
    const Sums* got = loader.ctx.db.sums.file(loader.ctx.db.file(0));
    ASSERT_NE(got, nullptr) << name;
    EXPECT_EQ(got->crc32, name[9] == 'D' ? 3u : 2u) << name;
    ASSERT_EQ(loader.ctx.db.sums.images(loader.ctx.db.disk(1)).size(), 1u) << name;
    EXPECT_EQ(loader.out().find("dropped"), std::string::npos) << loader.out();
  }
}

// A catalogue saved without checksums leaves none beside it: an old one
// becomes the backup's, or goes when there is no backup.
TEST(SumSave, ACatalogueWithoutChecksumsHasNoChecksumsFile) {
  for (const bool backups : {true, false}) {
    MemoryFiles files;
    Saver s(files, backups ? "<ret>" : "<ret>Y");
    s.t.ctx.settings.makebak = backups ? 'Y' : 'N';
    files.put("DISKLORE.DIR", "old");
    files.put("DISKLORE.DIR.SUM", "old sums");
    putkat(s.t.ctx);
    ASSERT_TRUE(s.t.out().ends_with("Written to disk\n")) << s.t.out();
    EXPECT_FALSE(files.has("DISKLORE.DIR.SUM")) << backups;
    EXPECT_EQ(files.get("DISKLORE.BAK.SUM"),
              backups ? std::optional<std::string>("old sums") : std::nullopt);
  }
}

// G of a catalogue whose checksums file is damaged: the catalogue loads,
// each bad line is named and dropped, the good ones kept.
TEST(SumSave, ADamagedChecksumsFileCostsItsBadLinesOnly) {
  MemoryFiles files;
  Saver s(files);
  s.mark(7);
  putkat(s.t.ctx);
  std::string text = *files.get("DISKLORE.DIR.SUM");
  text.insert(text.find("file\t"), "file\tNOWHERE\n");
  text += "image\tWORK 2\t\tW.IMG\t7\t\t\t0000";  // cut short
  files.put("DISKLORE.DIR.SUM", text);
  TestPlatform loader("<ret>", nullptr, &files);
  loader.make_tables();
  getkat(loader.ctx);
  EXPECT_TRUE(loader.out().ends_with(
      "\n\aDISKLORE.DIR.SUM line 3: not 10 fields parted by tabs, dropped\n"
      "\aDISKLORE.DIR.SUM line 5: the line is cut short: the file ends before its line end, "
      "dropped\n"))
      << loader.out();
  EXPECT_EQ(loader.ctx.db.nf, 7);
  EXPECT_NE(loader.ctx.db.sums.file(loader.ctx.db.file(0)), nullptr);
  EXPECT_EQ(loader.ctx.db.sums.images(loader.ctx.db.disk(1)).size(), 1u);
}

// A save killed after any number of its steps never leaves a checksums
// file beside a catalogue it was not written with (at worst the old one
// alone, or a catalogue without its checksums).
TEST(SumSave, AKilledSaveNeverPairsACatalogueWithAnotherOnesChecksums) {
  auto run = [](MemoryFiles& files, std::optional<size_t> kill, std::string* fresh_sums) {
    files.put("DISKLORE.DIR", "old");
    files.put("DISKLORE.DIR.SUM", "old sums");
    files.put("DISKLORE.BAK", "older");
    files.put("DISKLORE.BAK.SUM", "older sums");
    Saver s(files);
    s.mark(9);
    if (kill) files.kill_after(*kill);
    putkat(s.t.ctx);
    *fresh_sums = s.sums_text();
    return files.steps();
  };
  MemoryFiles whole;
  std::string fresh_sums;
  const size_t total = run(whole, std::nullopt, &fresh_sums);
  const std::string fresh = *whole.get("DISKLORE.DIR");
  ASSERT_EQ(whole.get("DISKLORE.DIR.SUM"), fresh_sums);
  const std::map<std::string, std::string> pairs = {
      {"old", "old sums"}, {"older", "older sums"}, {fresh, fresh_sums}};
  for (size_t k = 0; k <= total; ++k) {
    MemoryFiles files;
    std::string unused;
    run(files, k, &unused);
    for (const char* name : {"DISKLORE.DIR", "DISKLORE.BAK"}) {
      const auto cat = files.get(name), sums = files.get(std::string(name) + ".SUM");
      if (!sums) continue;
      if (!cat) {
        // Between the old file's two renames its checksums are alone for
        // a step; the next save clears them away.
        EXPECT_EQ(*sums, "old sums") << "killed after " << k << ": " << name;
        continue;
      }
      EXPECT_EQ(pairs.at(*cat), *sums) << "killed after " << k << ": " << name;
    }
  }
}

// A save that fails at any step (the disk full at any byte of either
// file, a rename or removal refused) leaves every checksums file beside
// the catalogue it was written with, whatever was on the shelf before.
TEST(SumSave, AFailedSaveNeverPairsACatalogueWithAnotherOnesChecksums) {
  struct Start {
    bool makebak, bak, sums;
  };
  std::vector<Fault> faults;
  for (FileOp op : {FileOp::kCreate, FileOp::kWrite, FileOp::kFlush, FileOp::kClose,
                    FileOp::kRemove, FileOp::kRename, FileOp::kReplace})
    for (int nth = 1; nth <= 3; ++nth) faults.push_back(Fault{op, "", nth});
  for (size_t at : {0, 10, 100, 1000}) faults.push_back(Fault{FileOp::kWrite, "", 1, at});
  for (const Start& start : {Start{true, true, true}, Start{true, false, true},
                             Start{false, false, true}, Start{true, true, false}})
    for (const Fault& fault : faults) {
      MemoryFiles files;
      files.put("DISKLORE.DIR", "old");
      if (start.sums) files.put("DISKLORE.DIR.SUM", "old sums");
      if (start.bak) {
        files.put("DISKLORE.BAK", "older");
        files.put("DISKLORE.BAK.SUM", "older sums");
      }
      Saver s(files, start.makebak ? "<ret>" : "<ret>Y");
      s.t.ctx.settings.makebak = start.makebak ? 'Y' : 'N';
      s.mark(9);
      files.fail(fault);
      putkat(s.t.ctx);
      std::map<std::string, std::string> pairs = {{"old", "old sums"}, {"older", "older sums"}};
      if (const auto fresh = files.get("DISKLORE.DIR"); fresh && *fresh != "old")
        pairs[*fresh] = s.sums_text();
      for (const char* name : {"DISKLORE.DIR", "DISKLORE.BAK"}) {
        const auto cat = files.get(name), sums = files.get(std::string(name) + ".SUM");
        if (!sums) continue;
        ASSERT_TRUE(cat) << name << " op " << static_cast<int>(fault.op) << " nth " << fault.nth;
        EXPECT_EQ(pairs.at(*cat), *sums)
            << name << " op " << static_cast<int>(fault.op) << " nth " << fault.nth << " at "
            << fault.at_byte.value_or(0) << " makebak " << start.makebak << " bak " << start.bak;
      }
      for (const std::string& n : files.names())
        EXPECT_TRUE(n.starts_with("DISKLORE.")) << "left behind: " << n;
    }
}

}  // namespace
}  // namespace disklore::test
