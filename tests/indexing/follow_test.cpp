// Re-reading a disk with the drive map's "follow": comments and categories
// go also to the one file that moved to another path of the disk, and to
// none where more than one fits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexing/diskadd.h"
#include "support/fake_drives.h"

namespace disklore::test {
namespace {

struct Case {
  const char* what;
  std::vector<const char*> before;       // the disk's files when first read
  std::vector<const char*> commented;    // of those, the paths given a comment
  std::vector<const char*> removed;      // then taken off the disk
  std::vector<const char*> added;        // and put on it
  std::vector<const char*> with_text;    // the new files that have a comment after A
  std::vector<const char*> without_map;  // the same without "follow"
};

const std::vector<Case> kCases = {
    {"a file moved into a folder",
     {"\\MOVED.TXT", "\\KEEP.TXT"},
     {"\\MOVED.TXT", "\\KEEP.TXT"},
     {"\\MOVED.TXT"},
     {"\\DOCS\\MOVED.TXT"},
     {"\\DOCS\\MOVED.TXT", "\\KEEP.TXT"},
     {"\\KEEP.TXT"}},
    {"two new copies fit: none gets it",
     {"\\MOVED.TXT"},
     {"\\MOVED.TXT"},
     {"\\MOVED.TXT"},
     {"\\A\\MOVED.TXT", "\\B\\MOVED.TXT"},
     {},
     {}},
    {"two old files fit one new one: none gets it",
     {"\\A\\MOVED.TXT", "\\B\\MOVED.TXT"},
     {"\\A\\MOVED.TXT"},
     {"\\A\\MOVED.TXT", "\\B\\MOVED.TXT"},
     {"\\C\\MOVED.TXT"},
     {},
     {}},
    {"a file that changed its size is another file",
     {"\\MOVED.TXT"},
     {"\\MOVED.TXT"},
     {"\\MOVED.TXT"},
     {"\\DOCS\\MOVED.TXT=99"},
     {},
     {}},
    {"a copy left in its place keeps the text there, no second copy",
     {"\\MOVED.TXT"},
     {"\\MOVED.TXT"},
     {},
     {"\\DOCS\\MOVED.TXT"},
     {"\\MOVED.TXT"},
     {"\\MOVED.TXT"}},
};

// Adds "PATH" or "PATH=SIZE" to the disk.
void put(FakeDisk& d, std::string_view spec) {
  const size_t eq = spec.find('=');
  if (eq == std::string_view::npos)
    d.file(spec);
  else
    d.file(spec.substr(0, eq), static_cast<uint32_t>(std::stoul(std::string(spec.substr(eq + 1)))));
}

std::string path_of(const Database& db, const FileRec& f) {
  std::string p = f.subdir == 0 ? std::string() : db.dirnames[f.subdir]->str();
  return p + "\\" + std::string(f.name_sv()) + "." + std::string(f.ext_sv());
}

std::vector<std::string> commented_after(const Case& c, bool follow) {
  DiskPlatform t;
  t.make_tables();
  if (follow) t.drives.following = "A";
  FakeDisk disk = FakeDisk::labelled("WORK");
  for (const char* f : c.before) put(disk, f);
  t.drives.insert('A', disk);
  t.console.feed("<space>x");
  diskadd(t.ctx);
  Database& db = t.ctx.db;
  for (uint16_t f = 0; f < db.nf; ++f)
    for (const char* p : c.commented)
      if (path_of(db, db.file(f)) == p) {
        db.file(f).comment = make_text(t.core, std::string("about ") + p);
        db.file(f).category = make_text(t.core, "CAT");
      }
  FakeDisk* d = t.drives.disk('A');
  for (const char* p : c.removed) EXPECT_TRUE(d->remove(p)) << p;
  for (const char* p : c.added) put(*d, p);
  t.console.feed("<space>yx");
  diskadd(t.ctx);
  EXPECT_EQ(db.nv, 1);
  std::vector<std::string> got;
  for (uint16_t f = 0; f < db.nf; ++f) {
    const FileRec& r = db.file(f);
    if (!r.comment) continue;
    got.push_back(path_of(db, r));
    EXPECT_TRUE(r.category && *r.category == "CAT") << got.back();
  }
  std::sort(got.begin(), got.end());
  return got;
}

std::vector<std::string> sorted(std::vector<const char*> v) {
  std::vector<std::string> s(v.begin(), v.end());
  for (std::string& p : s)
    if (p.find('.') == std::string::npos) p += ".";
  std::sort(s.begin(), s.end());
  return s;
}

TEST(Follow, CommentsFollowTheOneFileThatMoved) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(commented_after(c, true), sorted(c.with_text));
    EXPECT_EQ(commented_after(c, false), sorted(c.without_map)) << "without follow";
  }
}

// The texts that moved say what was said of the file where it was.
TEST(Follow, TheMovedFileTakesItsOldTexts) {
  DiskPlatform t;
  t.make_tables();
  t.drives.following = "A";
  FakeDisk disk = FakeDisk::labelled("WORK");
  disk.file("\\MOVED.TXT");
  t.drives.insert('A', disk);
  t.console.feed("<space>x");
  diskadd(t.ctx);
  t.ctx.db.file(0).comment = make_text(t.core, "was in the root");
  ASSERT_TRUE(t.drives.disk('A')->remove("\\MOVED.TXT"));
  t.drives.disk('A')->file("\\DEEP\\ER\\MOVED.TXT");
  t.console.feed("<space>yx");
  diskadd(t.ctx);
  ASSERT_EQ(t.ctx.db.nf, 1);
  ASSERT_TRUE(t.ctx.db.file(0).comment);
  EXPECT_EQ(*t.ctx.db.file(0).comment, "was in the root");
  EXPECT_FALSE(t.ctx.db.file(0).category) << "an absent text stays absent";
}

}  // namespace
}  // namespace disklore::test
