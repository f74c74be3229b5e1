// The archive helper: the library's formats read in a child process that
// may crash, run out of its limits or answer nonsense, each time costing
// that archive alone (a plain file) while the next goes to a new helper;
// the names of members as their archives store them.

#include "platform/host/archives/unpacker.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/folder_fixture.h"
#include "platform/host/archives/archive.h"
#include "platform/host/archives/library.h"
#include "platform/host/drives/archive_source.h"
#include "platform/host/drives/folder_source.h"
#include "platform/host/drives/host_drives.h"
#include "platform/host/media/file_medium.h"
#include "support/scripted_console.h"
#include "support/test_platform.h"

namespace disklore::archives {
namespace {

using test::ScratchFolder;

std::string fixture(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/" + name;
}

std::unique_ptr<media::Medium> open(const std::string& name) {
  return media::open_file_medium(fixture(name), media::Access::kRead);
}

// The helper's limits with one processor second for an archive: a hostile
// one is ended soon.
constexpr Limits kShort{1, uint64_t{1} << 40};

std::vector<std::string> paths(const Members& members) {
  std::vector<std::string> out;
  for (const Member& m : members) out.push_back(m.path);
  return out;
}

// A process gone (a zombie, or reaped): its pipes are closed.
bool gone(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const size_t paren = text.rfind(')');
    if (paren != std::string::npos && text.size() > paren + 2 && text[paren + 2] == 'Z')
      return true;
  }
  return false;
}

// A medium that ends the helper while the helper reads it.
class KillingMedium : public media::Medium {
 public:
  KillingMedium(std::unique_ptr<media::Medium> inner, Unpacker& u)
      : inner_(std::move(inner)), u_(u) {}
  uint64_t length() const override { return inner_->length(); }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (u_.helper() > 0) kill(u_.helper(), SIGKILL);
    return inner_->read(offset, buffer, n);
  }

 private:
  std::unique_ptr<media::Medium> inner_;
  Unpacker& u_;
};

TEST(Unpacker, AnArchiveThatRunsWithoutEndIsEndedAndTheNextGoesToANewHelper) {
  Unpacker u(DISKLORE_UNPACK_BINARY, kShort);
  std::unique_ptr<media::Medium> bomb = open("unpack/bomb.tgz");
  ASSERT_EQ(recognise(*bomb, &u), Format::kLibrary) << "its first header is a tar's";
  std::string why;
  EXPECT_FALSE(list_members(Format::kLibrary, *bomb, &why, &u));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(u.helper(), -1) << "the helper that ran out of time is gone";
  std::unique_ptr<media::Medium> good = open("unpack/good.tgz");
  std::optional<Members> members = list_members(Format::kLibrary, *good, &why, &u);
  ASSERT_TRUE(members) << why;
  EXPECT_EQ(paths(*members), std::vector<std::string>{"README.TXT"});
  EXPECT_EQ(u.started(), 2);
}

TEST(Unpacker, ATarballThatNeedsMoreMemoryThanTheHelperHasIsNoArchive) {
  Unpacker u(DISKLORE_UNPACK_BINARY);
  std::unique_ptr<media::Medium> big = open("unpack/big-dict.txz");
  EXPECT_FALSE(recognise(*big, &u)) << "768 MiB of dictionary in 512 MiB";
  std::string why;
  EXPECT_FALSE(list_members(Format::kLibrary, *big, &why, &u));
  EXPECT_NE(why.find("memory"), std::string::npos) << why;
  EXPECT_EQ(u.started(), 1) << "the helper lives on";
}

TEST(Unpacker, AHelperKilledWhileReadingLosesThatArchiveAloneAndOneKilledIdleNone) {
  Unpacker u(DISKLORE_UNPACK_BINARY);
  const std::vector<std::string> listed{"README.TXT", "DATA/", "DATA/GAME.DAT", "FILE_ID.DIZ"};
  std::unique_ptr<media::Medium> tgz = open("archives/arc-tgz");
  std::optional<Members> first = list_members(Format::kLibrary, *tgz, nullptr, &u);
  ASSERT_TRUE(first);
  EXPECT_EQ(paths(*first).size(), listed.size());
  // Killed in the middle of a listing: that archive cannot be read.
  KillingMedium killing(open("archives/arc-7z"), u);
  EXPECT_FALSE(list_members(Format::kLibrary, killing, nullptr, &u));
  EXPECT_FALSE(member_bytes(Format::kLibrary, killing, (*first)[2], 1 << 20, &u))
      << (*first)[2].path;
  // The next one goes to a new helper.
  std::optional<Members> again = list_members(Format::kLibrary, *tgz, nullptr, &u);
  ASSERT_TRUE(again);
  EXPECT_EQ(paths(*again), paths(*first));
  const int started = u.started();
  // Killed between two archives: the next one starts a helper of its own.
  const pid_t idle = u.helper();
  ASSERT_GT(idle, 0);
  kill(idle, SIGKILL);
  ASSERT_TRUE(gone(idle));
  EXPECT_TRUE(list_members(Format::kLibrary, *tgz, nullptr, &u));
  EXPECT_EQ(u.started(), started + 1);
}

TEST(Unpacker, ReadsOfAMembersRangesGoOnAndOneBehindStartsAgain) {
  Unpacker u(DISKLORE_UNPACK_BINARY);
  std::unique_ptr<media::Medium> tgz = open("archives/arc-tgz");
  std::optional<Members> members = list_members(Format::kLibrary, *tgz, nullptr, &u);
  ASSERT_TRUE(members);
  const Member* dat = nullptr;
  for (const Member& m : *members)
    if (m.path == "DATA/GAME.DAT") dat = &m;
  ASSERT_TRUE(dat);
  const std::string whole = *member_bytes(Format::kLibrary, *tgz, *dat, 1 << 20, &u);
  ASSERT_EQ(whole.size(), 3000u);
  ArchiveBytes b;
  b.file = tgz.get();
  b.length = tgz->length();
  struct Range {
    uint64_t offset, count;
  };
  // On, on again, behind (from the start again), on, and past the end.
  for (const Range r : {Range{1000, 500}, Range{1500, 700}, Range{200, 100}, Range{2900, 500},
                        Range{2990, 5}, Range{10, 10}}) {
    const std::optional<std::string> got = u.read(b, dat->index, r.offset, r.count);
    ASSERT_TRUE(got) << r.offset;
    EXPECT_EQ(*got, whole.substr(r.offset, r.count)) << r.offset;
  }
  EXPECT_EQ(u.started(), 1);
}

// A helper that answers what no helper says: each is ended, the archive
// read as none, and a later request finds a new helper.
struct Nonsense {
  const char* name;
  const char* answer;  // python: what `say(bytes)` writes once the request is in
};

class UnpackerNonsense : public ::testing::TestWithParam<Nonsense> {};

TEST_P(UnpackerNonsense, IsRefused) {
  ScratchFolder f;
  const std::string script = f.at("fake-helper");
  std::ofstream(script)
      << "#!/usr/bin/python3\n"
         "import struct, sys\n"
         "i, o = sys.stdin.buffer, sys.stdout.buffer\n"
         "def frame(kind, body=b''):\n"
         "    return struct.pack('<IB', len(body) + 1, kind) + body\n"
         "def say(b):\n"
         "    o.write(b); o.flush()\n"
         "def want(at, n):\n"
         "    return frame(10, struct.pack('<QI', at, n))\n"
         "def member(i, name, head=b''):\n"
         "    return frame(11, struct.pack('<IBQQH', i, 8, 5, 0, len(name)) +\n"
         "                 name + b'\\x00' + struct.pack('<I', len(head)) + head)\n"
         "def end(s=0):\n"
         "    return frame(13, struct.pack('<BH', s, 0))\n"
         "n = struct.unpack('<I', i.read(4))[0]\n"
         "length = struct.unpack('<Q', i.read(n)[5:13])[0]\n"
      << GetParam().answer << "\n"
      << "i.read()\n";
  chmod(script.c_str(), 0755);
  Unpacker u(script);
  std::unique_ptr<media::Medium> tgz = open("archives/arc-tgz");
  ArchiveBytes b;
  b.file = tgz.get();
  b.length = tgz->length();
  const Listing l = u.list(b, ListWanted{1, 512, 512});
  EXPECT_EQ(l.answer, Answer::kFailed) << GetParam().name;
  EXPECT_TRUE(l.entries.empty());
  EXPECT_EQ(u.helper(), -1) << "ended";
  EXPECT_FALSE(u.read(b, 0, 0, 4)) << GetParam().name;
  EXPECT_EQ(u.started(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnpackerNonsense,
    ::testing::Values(
        Nonsense{"an_end_without_a_word", "sys.exit(0)"},
        Nonsense{"a_frame_too_long", "say(b'\\xff\\xff\\xff\\xff')"},
        Nonsense{"an_empty_frame", "say(b'\\0\\0\\0\\0')"},
        Nonsense{"no_such_kind", "say(frame(99))"},
        Nonsense{"a_field_past_its_frame", "say(frame(11, b'\\1\\0\\0\\0\\0'))"},
        Nonsense{"a_name_past_its_frame",
                 "say(frame(11, struct.pack('<IBQQH', 0, 8, 5, 0, 900) + b'ab'))"},
        Nonsense{"bytes_after_the_end", "say(frame(13, b'\\0\\0\\0!'))"},
        Nonsense{"no_such_status", "say(frame(13, b'\\x07\\0\\0'))"},
        Nonsense{"more_members_than_asked", "say(member(0, b'A') + member(1, b'B') + end())"},
        Nonsense{"members_out_of_order", "say(member(3, b'A') + member(1, b'B') + end())"},
        Nonsense{"a_head_longer_than_its_member", "say(member(0, b'A', b'123456') + end())"},
        Nonsense{"data_in_a_listing_or_past_a_reads_count", "say(frame(12, b'abcdef') + end())"},
        Nonsense{"a_read_past_the_archive", "say(want(length - 8, 16))"},
        Nonsense{"a_read_of_more_than_a_piece", "say(want(0, 1 << 20))"},
        Nonsense{"reading_round_in_circles",
                 "while True:\n"
                 "    say(want(0, length))\n"
                 "    n = struct.unpack('<I', i.read(4))[0]\n"
                 "    i.read(n)"}),
    [](const ::testing::TestParamInfo<Nonsense>& i) { return std::string(i.param.name); });

TEST(Unpacker, NamesAsTheArchivesStoreThem) {
  Unpacker u(DISKLORE_UNPACK_BINARY);
  struct Case {
    const char* file;
    std::vector<std::string> paths;
  };
  for (const Case& c : {
           // Marked as UTF-8 and stored as UTF-16: their characters in code
           // page 437.
           Case{"unpack/names.cab", {"caf\x82.txt", "na\x8Bve.txt"}},
           Case{"unpack/names.7z", {"caf\x82.txt", "na\x8Bve.txt"}},
           // Bytes that are no UTF-8: as they are.
           Case{"unpack/raw.tar", {"./CAF\x82.TXT"}},
           // The archive's own top is no member.
           Case{"unpack/dot.tar", {"./DOCS/", "./DOCS/A.TXT", "./README.TXT"}},
       }) {
    std::unique_ptr<media::Medium> m = open(c.file);
    ASSERT_EQ(recognise(*m, &u), Format::kLibrary) << c.file;
    std::string why;
    std::optional<Members> members = list_members(Format::kLibrary, *m, &why, &u);
    ASSERT_TRUE(members) << c.file << ": " << why;
    std::vector<std::string> got = paths(*members);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.paths) << c.file;
  }
}

TEST(Unpacker, ATarOfAFolderReadsAsItsMembers) {
  ScratchFolder f;
  std::filesystem::copy_file(fixture("unpack/dot.tar"), f.at("SITE.TAR"));
  ArchiveSource s(std::make_unique<FolderSource>(f.path(), std::nullopt), false,
                  std::make_shared<Unpacker>(DISKLORE_UNPACK_BINARY));
  std::unique_ptr<DirSearch> root = s.list("\\");
  std::vector<std::string> names;
  DirEntry e;
  while (root && root->next(e)) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"SITE.TAR", "SITE.TAR"}));
  EXPECT_EQ(root->reach(), Reach::kWhole);
  std::unique_ptr<DirSearch> inside = s.list("\\SITE.TAR\\");
  names.clear();
  while (inside && inside->next(e)) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "README.TXT", "DOCS"}));
}

// A folder drive reading archives: a hostile one, one whose helper is
// missing, stay plain files, and the directory's other archives are read.
struct UnpackerDrive : ::testing::Test {
  std::vector<std::string> names(DirSearch* s) {
    std::vector<std::string> out;
    DirEntry e;
    while (s && s->next(e)) out.push_back(e.name + ((e.attr & attr::kDirectory) ? "\\" : ""));
    return out;
  }
  ScratchFolder f;
};

TEST_F(UnpackerDrive, ArchivesThatCrashOrRunWithoutEndStayPlainFilesAndTheWalkGoesOn) {
  // Two that crash the library, one it would unpack for hours.
  std::filesystem::copy_file(fixture("unpack/crash-blocks.cab"), f.at("A.CAB"));
  std::filesystem::copy_file(fixture("unpack/crash-size.cab"), f.at("B.CAB"));
  std::filesystem::copy_file(fixture("unpack/bomb.tgz"), f.at("C.TGZ"));
  std::filesystem::copy_file(fixture("unpack/good.tgz"), f.at("D.TGZ"));
  std::filesystem::copy_file(fixture("archives/arc-zip"), f.at("E.ZIP"));
  auto u = std::make_shared<Unpacker>(DISKLORE_UNPACK_BINARY, kShort);
  ArchiveSource s(std::make_unique<FolderSource>(f.path(), std::nullopt), false, u);
  std::unique_ptr<DirSearch> root = s.list("\\");
  EXPECT_EQ(names(root.get()), (std::vector<std::string>{"A.CAB", "B.CAB", "C.TGZ", "D.TGZ",
                                                         "D.TGZ\\", "E.ZIP", "E.ZIP\\"}));
  EXPECT_EQ(root->reach(), Reach::kCut) << "the disk was not read in full";
  EXPECT_EQ(u->started(), 4) << "one helper, and one more after each of the three";
  std::unique_ptr<DirSearch> inside = s.list("\\D.TGZ\\");
  EXPECT_EQ(names(inside.get()), (std::vector<std::string>{".\\", "..\\", "README.TXT"}));
  // The disk leaves the drive: so does its helper.
  s.release();
  EXPECT_EQ(u->helper(), -1);
}

TEST_F(UnpackerDrive, WithoutAHelperTheLibrarysArchivesArePlainFilesAndTheMapSaysSo) {
  f.dir("disk");
  std::filesystem::copy_file(fixture("archives/arc-7z"), f.at("disk/GAME.7Z"));
  std::filesystem::copy_file(fixture("archives/arc-zip"), f.at("disk/GAME.ZIP"));
  std::filesystem::copy_file(fixture("archives/arc-tgz"), f.at("disk/GAME.TGZ"));
  const std::string missing = f.at("no-such-helper");
  ArchiveSource s(std::make_unique<FolderSource>(f.at("disk"), std::nullopt), false,
                  std::make_shared<Unpacker>(missing));
  std::unique_ptr<DirSearch> root = s.list("\\");
  std::vector<std::string> listed = names(root.get());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"GAME.7Z", "GAME.TGZ", "GAME.ZIP", "GAME.ZIP\\"}));
  // A 7z is one by its first bytes, and cannot be read; a compressed file
  // is not known to be one: a folder of those alone is read in full.
  EXPECT_EQ(root->reach(), Reach::kCut);
  f.dir("tgz");
  std::filesystem::copy_file(fixture("archives/arc-tgz"), f.at("tgz/GAME.TGZ"));
  ArchiveSource tgz(std::make_unique<FolderSource>(f.at("tgz"), std::nullopt), false,
                    std::make_shared<Unpacker>(missing));
  root = tgz.list("\\");
  EXPECT_EQ(names(root.get()), std::vector<std::string>{"GAME.TGZ"});
  EXPECT_EQ(root->reach(), Reach::kWhole);

  HostDrives::Setup setup;
  setup.map_text = "A: " + f.at("disk") + " archives\nB: " + f.at("disk") + " archives\n";
  setup.home = setup.cwd = f.path();
  setup.unpacker = missing;
  test::FixedClock clock;
  test::FakeBreak breaks;
  test::ScriptedConsole console{breaks};
  std::unique_ptr<HostDrives> host = HostDrives::build(setup, clock, console);
  EXPECT_EQ(host->diagnostics(),
            std::vector<std::string>{"DISKLORE.DRV line 1: no archive helper " + missing +
                                     ": 7z, RAR, CAB and tar files stay plain files"});
}

}  // namespace
}  // namespace disklore::archives
