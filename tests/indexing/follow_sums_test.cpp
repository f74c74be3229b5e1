// "follow" where the files have checksums: a moved file is found by its
// SHA-1 whatever its name, two files of one name and stamp but other bytes
// are two files, and a file with checksums and one without still meet by
// name, extension, size, date and time. The walk that reads a disk with
// its checksums gives the new records theirs; here the table is set by
// hand on the records of the old and the new disk entry, and the hand-over
// after a re-read is run on them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexing/carry_over.h"
#include "platform/clock.h"
#include "support/sample_database.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

// A file of either side: "\PATH\NAME.EXT", its SHA-1's byte (0: none), and
// its size.
struct Side {
  const char* path;
  uint8_t sha1 = 0;
  uint32_t size = 100;
};

struct Case {
  const char* what;
  std::vector<Side> before;  // the first has the comment
  std::vector<Side> after;
  const char* gets;  // the new file given it; none
};

const std::vector<Case> kCases = {
    {"renamed and moved, the same bytes",
     {{"\\OLD.TXT", 1}},
     {{"\\DOCS\\NEW.TXT", 1}},
     "\\DOCS\\NEW.TXT"},
    {"renamed in its folder, the same bytes", {{"\\OLD.TXT", 1}}, {{"\\NEW.TXT", 1}}, "\\NEW.TXT"},
    {"moved, the same name and stamp, other bytes",
     {{"\\X.TXT", 1}},
     {{"\\DOCS\\X.TXT", 2}},
     nullptr},
    {"moved, the same bytes, another size said",
     {{"\\X.TXT", 1, 100}},
     {{"\\DOCS\\Y.TXT", 1, 200}},
     "\\DOCS\\Y.TXT"},
    {"two new copies of the bytes: none gets it",
     {{"\\X.TXT", 1}},
     {{"\\A\\Y.TXT", 1}, {"\\B\\Z.TXT", 1}},
     nullptr},
    {"two old copies of the bytes: none gets it",
     {{"\\A\\X.TXT", 1}, {"\\B\\Y.TXT", 1}},
     {{"\\C\\Z.TXT", 1}},
     nullptr},
    {"the old file without checksums meets the new one by name",
     {{"\\X.TXT", 0}},
     {{"\\DOCS\\X.TXT", 1}},
     "\\DOCS\\X.TXT"},
    {"the new file without checksums meets the old one by name",
     {{"\\X.TXT", 1}},
     {{"\\DOCS\\X.TXT", 0}},
     "\\DOCS\\X.TXT"},
    {"by name and by bytes, two fit: none gets it",
     {{"\\X.TXT", 1}},
     {{"\\A\\X.TXT", 0}, {"\\B\\Y.TXT", 1}},
     nullptr},
};

Sums sums_of(uint8_t b) {
  Sums s;
  s.known = Sums::kSha1;
  s.sha1.fill(b);
  return s;
}

// Adds the file to disk `disk`, its folder made when new; gives its number.
uint16_t put(Context& ctx, uint16_t disk, const Side& f) {
  std::string_view p = f.path;
  const size_t slash = p.rfind('\\');
  const std::string folder(p.substr(0, slash));
  uint16_t subdir = 0;
  if (!folder.empty()) {
    Database& db = ctx.db;
    for (uint16_t k = 1; k < db.ns && subdir == 0; ++k)
      if (db.dirdisk[k] == disk && *db.dirnames[k] == folder) subdir = k;
    if (subdir == 0) {
      add_subdir(ctx, folder, disk);
      subdir = static_cast<uint16_t>(ctx.db.ns - 1);
    }
  }
  const std::string_view file = p.substr(slash + 1);
  const size_t dot = file.find('.');
  add_file(ctx, {file.substr(0, dot), file.substr(dot + 1), pack_date(1994, 2, 3),
                 pack_time(4, 5, 6), f.size, disk, subdir, std::nullopt, std::nullopt});
  const auto n = static_cast<uint16_t>(ctx.db.nf - 1);
  if (f.sha1 != 0) ctx.db.sums.set_file(ctx.db.file(n), sums_of(f.sha1));
  return n;
}

std::string path_of(const Database& db, const FileRec& f) {
  std::string p = f.subdir == 0 ? std::string() : db.dirnames[f.subdir]->str();
  return p + "\\" + std::string(f.name_sv()) + "." + std::string(f.ext_sv());
}

TEST(FollowSums, AMovedFileIsFoundByItsSha1) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TestPlatform t;
    t.make_tables();
    add_disk(t.ctx, "WORK       ", 362496, 1024, 1, 0, pack_date(1994, 2, 3), 'N');
    add_disk(t.ctx, "WORK       ", 362496, 1024, 1, 0, pack_date(1994, 2, 4), 'N');
    for (const Side& f : c.before) put(t.ctx, 0, f);
    Database& db = t.ctx.db;
    db.file(0).comment = make_text(t.core, "kept");
    const uint16_t first_new = db.nf;
    for (const Side& f : c.after) put(t.ctx, 1, f);
    ASSERT_TRUE(carry_over(t.ctx, 0, first_new));
    ASSERT_TRUE(carry_over_moved(t.ctx, 0, first_new));
    std::vector<std::string> given;
    for (uint16_t f = first_new; f < db.nf; ++f)
      if (db.file(f).comment) given.push_back(path_of(db, db.file(f)));
    if (c.gets)
      EXPECT_EQ(given, std::vector<std::string>{c.gets});
    else
      EXPECT_TRUE(given.empty()) << given.front();
  }
}

}  // namespace
}  // namespace disklore::test
