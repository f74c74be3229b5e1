#include <gtest/gtest.h>

#include <cstdio>

#include "platform/folder_fixture.h"
#include "platform/host/drives/folder_scan.h"

namespace disklore {
namespace {

using test::ScratchFolder;

// The clocks the kept names are judged by, moved on by the tests.
long long g_realtime_ahead_s = 0;
long long g_monotonic_ahead_ms = 0;

struct timespec moved_clock(clockid_t id) {
  struct timespec t = FolderTree::system_clock(id);
  if (id == CLOCK_REALTIME) t.tv_sec += g_realtime_ahead_s;
  if (id == CLOCK_MONOTONIC) {
    t.tv_sec += g_monotonic_ahead_ms / 1000;
    t.tv_nsec += (g_monotonic_ahead_ms % 1000) * 1000000;
    if (t.tv_nsec >= 1000000000) {
      t.tv_sec += 1;
      t.tv_nsec -= 1000000000;
    }
  }
  return t;
}

std::string names(FolderTree& t, const std::string& dir) {
  std::string s;
  for (const DirEntry& e : t.entries(dir)) s += e.name + "/" + std::to_string(e.size) + " ";
  return s;
}

struct FolderTreeTest : ::testing::Test {
  FolderTreeTest() {
    g_realtime_ahead_s = 10;  // every directory looks long settled
    g_monotonic_ahead_ms = 0;
  }
  ~FolderTreeTest() override {
    g_realtime_ahead_s = 0;
    g_monotonic_ahead_ms = 0;
  }
  ScratchFolder f;
};

// Each change below is followed by giving the directory a time of its own,
// as a change in a later clock tick would: the test must not depend on how
// fine the file system's clock is.
TEST_F(FolderTreeTest, KeptNamesFollowEveryChange) {
  f.dir("d");
  f.file("d/a", "1");
  f.file("d/b", "22");
  f.mtime("d", 2000, 1, 1, 0, 0, 0);
  FolderTree t(f.path(), moved_clock);
  EXPECT_EQ(names(t, f.at("d")), "A/1 B/2 ");
  EXPECT_EQ(t.kept(), 1u);
  f.file("d/c", "333");
  f.mtime("d", 2000, 1, 1, 0, 0, 2);
  EXPECT_EQ(names(t, f.at("d")), "A/1 B/2 C/3 ");
  std::remove(f.at("d/a").c_str());
  f.mtime("d", 2000, 1, 1, 0, 0, 4);
  EXPECT_EQ(names(t, f.at("d")), "B/2 C/3 ");
  std::rename(f.at("d/b").c_str(), f.at("d/Long Name.txt").c_str());
  f.mtime("d", 2000, 1, 1, 0, 0, 6);
  EXPECT_EQ(names(t, f.at("d")), "LONGNA~1.TXT/2 C/3 ");
  // Sizes are looked at afresh even when the directory is unchanged (once
  // the listing just made is 50 ms old, see below).
  f.file("d/c", "4444");
  g_monotonic_ahead_ms = 60;
  EXPECT_EQ(names(t, f.at("d")), "LONGNA~1.TXT/2 C/4 ");
}

TEST_F(FolderTreeTest, ADirectoryChangedJustNowIsNotKept) {
  g_realtime_ahead_s = 0;
  f.dir("d");
  f.file("d/a");
  FolderTree t(f.path(), moved_clock);
  EXPECT_EQ(names(t, f.at("d")), "A/0 ");
  EXPECT_EQ(t.kept(), 0u);
  f.file("d/b");
  EXPECT_EQ(names(t, f.at("d")), "A/0 B/0 ");
}

TEST_F(FolderTreeTest, AncestorsAreLookedAtAgainAfterAShortWhile) {
  f.dir("sub");
  f.file("sub/x", "x");
  f.mtime("", 2000, 1, 1, 0, 0, 0);
  FolderTree t(f.path(), moved_clock);
  EXPECT_EQ(t.resolve("\\SUB\\X", LastPart::kMustExist), f.at("sub/x"));
  std::rename(f.at("sub").c_str(), f.at("other").c_str());
  f.mtime("", 2000, 1, 1, 0, 0, 2);
  g_monotonic_ahead_ms = 60;
  EXPECT_EQ(t.resolve("\\SUB\\X", LastPart::kMustExist), std::nullopt);
  EXPECT_EQ(t.resolve("\\OTHER\\X", LastPart::kMustExist), f.at("other/x"));
  // forget() drops the kept names at once.
  std::rename(f.at("other").c_str(), f.at("third").c_str());
  f.mtime("", 2000, 1, 1, 0, 0, 4);
  t.forget();
  EXPECT_EQ(t.resolve("\\OTHER\\X", LastPart::kMustExist), std::nullopt);
  EXPECT_EQ(t.resolve("\\THIRD\\X", LastPart::kMustExist), f.at("third/x"));
}

}  // namespace
}  // namespace disklore

namespace disklore {
namespace {

// The scan searches a directory twice in a row (files, then
// subdirectories): the second search within 50 ms gets the first one's
// entries unless the directory itself changed.
TEST_F(FolderTreeTest, TheSameDirectoryListedAgainAtOnce) {
  f.dir("d");
  f.file("d/a", "1");
  f.mtime("d", 2000, 1, 1, 0, 0, 0);
  FolderTree t(f.path(), moved_clock);
  EXPECT_EQ(names(t, f.at("d")), "A/1 ");
  f.file("d/a", "22");  // the directory itself does not change
  EXPECT_EQ(names(t, f.at("d")), "A/1 ");
  g_monotonic_ahead_ms = 60;
  EXPECT_EQ(names(t, f.at("d")), "A/2 ");
  f.file("d/b", "");
  f.mtime("d", 2000, 1, 1, 0, 0, 2);
  EXPECT_EQ(names(t, f.at("d")), "A/2 B/0 ");  // seen at once
  f.file("d/a", "333");
  t.forget();
  EXPECT_EQ(names(t, f.at("d")), "A/3 B/0 ");
}

}  // namespace
}  // namespace disklore
