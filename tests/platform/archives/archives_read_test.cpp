// The archive readers on archives made by the archivers themselves: the
// members each lists, with their sizes, dates and times, equal what that
// archiver lists; damaged and hostile archives are refused whole.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/archives/archive_support.h"
#include "platform/host/archives/archive.h"
#include "platform/host/archives/archive_folder.h"
#include "platform/host/archives/diz_text.h"
#include "platform/host/archives/unpacker.h"
#include "platform/host/media/file_medium.h"

namespace disklore::archives {
namespace {

std::string archive(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/archives/" + name;
}

std::unique_ptr<media::Medium> open(const std::string& name) {
  return open_fixture("archives", name);
}

std::string clock_time(uint16_t time) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", time >> 11, (time >> 5) & 63, (time & 31) * 2);
  return b;
}

std::string without_slash(std::string p) {
  while (!p.empty() && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

struct Case {
  const char* file;
  Format format;
};

class ArchiverListing : public ::testing::TestWithParam<Case> {};

TEST_P(ArchiverListing, MembersSizesDatesAndTimesAreTheArchiversOwn) {
  const Case c = GetParam();
  std::unique_ptr<media::Medium> m = open(c.file);
  ASSERT_TRUE(m) << c.file;
  ASSERT_EQ(recognise(*m, helper()), c.format) << c.file;
  std::string why;
  std::optional<Members> members = list_members(c.format, *m, &why, helper());
  ASSERT_TRUE(members) << why;
  const std::vector<std::string> listed = lines_of(archive(std::string(c.file) + ".list"));
  ASSERT_FALSE(listed.empty());
  ASSERT_EQ(members->size(), listed.size());
  for (const std::string& line : listed) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string part; std::getline(s, part, '|');) f.push_back(part);
    f.resize(4);
    const std::string path = without_slash(f[0]);
    const Member* found = nullptr;
    for (const Member& mem : *members)
      if (without_slash(mem.path) == path) found = &mem;
    ASSERT_TRUE(found) << c.file << ": " << path;
    EXPECT_EQ(found->size, std::stoull(f[1])) << path;
    EXPECT_EQ(day(found->date), f[2]) << path;
    if (!f[3].empty()) {
      EXPECT_EQ(clock_time(found->time), f[3]) << path;
    }
    EXPECT_FALSE(found->encrypted);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachFormat, ArchiverListing,
    ::testing::Values(Case{"arc-zip", Format::kZip}, Case{"arc-arj", Format::kArj},
                      Case{"arc-lh0", Format::kLzh}, Case{"arc-lh1", Format::kLzh},
                      Case{"arc-lh2", Format::kLzh}, Case{"arc-lh3", Format::kLzh},
                      Case{"arc-arc", Format::kArc}, Case{"arc-zoo", Format::kZoo},
                      Case{"arc-7z", Format::kLibrary}, Case{"arc-tar", Format::kLibrary},
                      Case{"arc-tgz", Format::kLibrary}, Case{"arc-cab", Format::kLibrary}),
    [](const ::testing::TestParamInfo<Case>& i) {
      std::string n = i.param.file;
      for (char& ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

TEST(ArchiveRead, AProgramCarryingAZipIsOne) {
  std::unique_ptr<media::Medium> m = open("arc-sfx.exe");
  ASSERT_EQ(recognise(*m), Format::kZip);
  std::optional<Members> members = list_members(Format::kZip, *m, nullptr);
  ASSERT_TRUE(members);
  ASSERT_EQ(members->size(), 5u);
  // The offsets count from the archive, behind the 512-byte program.
  const std::optional<std::string> text = member_bytes(Format::kZip, *m, (*members)[0], 1 << 20);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->substr(0, 10), "1 2 3 4 5 ");
  EXPECT_EQ(text->size(), 692u);
}

// `file` is a ZIP archive of `members` members, README.TXT first, which
// reads back.
void expect_zip_with_readme(const char* file, size_t members_in_all) {
  SCOPED_TRACE(file);
  std::unique_ptr<media::Medium> m = open(file);
  ASSERT_TRUE(m);
  ASSERT_EQ(recognise(*m), Format::kZip);
  std::string why;
  std::optional<Members> members = list_members(Format::kZip, *m, &why);
  ASSERT_TRUE(members) << why;
  ASSERT_EQ(members->size(), members_in_all);
  EXPECT_EQ((*members)[0].path, "README.TXT");
  const std::optional<std::string> text = member_bytes(Format::kZip, *m, (*members)[0], 1 << 20);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->substr(0, 10), "1 2 3 4 5 ");
}

TEST(ArchiveRead, Zip64RecordsAndArchivesBehindOtherBytes) {
  // ZIP64 records (zip -fz), the end record's fields all placeholders, and
  // an archive behind 12 bytes of junk, its offsets counting them or not:
  // each listed as unzip lists it, and its README.TXT read back.
  expect_zip_with_readme("zip64.zip", 1);
  expect_zip_with_readme("zip64-all.zip", 1);
  expect_zip_with_readme("junk-zip.bin", 5);
  expect_zip_with_readme("junk-zipA.bin", 5);
  expect_zip_with_readme("junk-zip64.bin", 1);
}

// `file` is a RAR archive behind a program, of README.TXT alone, which the
// library reads.
void expect_rar_program(const char* file) {
  SCOPED_TRACE(file);
  std::unique_ptr<media::Medium> m = open(file);
  ASSERT_TRUE(m);
  ASSERT_EQ(recognise(*m, helper()), Format::kLibrary);
  std::string why;
  std::optional<Members> members = list_members(Format::kLibrary, *m, &why, helper());
  ASSERT_TRUE(members) << why;
  ASSERT_EQ(members->size(), 1u);
  EXPECT_EQ((*members)[0].path, "README.TXT");
  EXPECT_EQ((*members)[0].size, 15u);
  EXPECT_EQ(day((*members)[0].date), "1994-01-01");
  const std::optional<std::string> text =
      member_bytes(Format::kLibrary, *m, (*members)[0], 1 << 20, helper());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "hello from rar\n");
}

TEST(ArchiveRead, AProgramCarryingARarIsOneReadByTheLibrary) {
  // RAR 4 and RAR 5 behind a program, wherever the program ends.
  expect_rar_program("rar4-sfx.exe");
  expect_rar_program("rar5-sfx.exe");
  expect_rar_program("rar4-far.exe");
  // A program that only holds the marker's bytes (an unpacker) is none.
  std::unique_ptr<media::Medium> m = open("rar-marker.exe");
  ASSERT_TRUE(m);
  EXPECT_FALSE(recognise(*m));
}

TEST(ArchiveRead, Level3LzhMembersReadBack) {
  // README.TXT packed (-lh5-, through the library from its level-3
  // header), DATA/GAME.DAT stored.
  std::unique_ptr<media::Medium> m = open("arc-lh3");
  ASSERT_TRUE(m);
  std::optional<Members> members = list_members(Format::kLzh, *m, nullptr, helper());
  ASSERT_TRUE(members);
  ASSERT_EQ(members->size(), 2u);
  EXPECT_EQ((*members)[0].method, "-lh5-");
  EXPECT_EQ((*members)[1].method, "-lh0-");
  const std::optional<std::string> text =
      member_bytes(Format::kLzh, *m, (*members)[0], 1 << 20, helper());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), 692u);
  EXPECT_EQ(text->substr(0, 10), "1 2 3 4 5 ");
  const std::optional<std::string> data = member_bytes(Format::kLzh, *m, (*members)[1], 1 << 20);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->size(), 3000u);
}

TEST(ArchiveRead, EncryptedMembersAreListedByName) {
  for (const char* name : {"arc-crypt.zip", "arc-crypt.7z"}) {
    std::unique_ptr<media::Medium> m = open(name);
    const std::optional<Format> f = recognise(*m, helper());
    ASSERT_TRUE(f) << name;
    std::string why;
    std::optional<Members> members = list_members(*f, *m, &why, helper());
    ASSERT_TRUE(members) << name << ": " << why;
    ASSERT_EQ(members->size(), 2u) << name;
    for (const Member& mem : *members) {
      EXPECT_TRUE(mem.encrypted) << name << " " << mem.path;
      EXPECT_FALSE(member_bytes(*f, *m, mem, 100, helper())) << "no key, no bytes";
    }
  }
}

TEST(ArchiveRead, StoredAndDeflatedMembersReadBack) {
  for (const char* name : {"arc-zip", "arc-arc", "arc-zoo", "arc-lh0", "arc-tgz", "arc-7z"}) {
    std::unique_ptr<media::Medium> m = open(name);
    const Format f = *recognise(*m, helper());
    std::optional<Members> members = list_members(f, *m, nullptr, helper());
    ASSERT_TRUE(members) << name;
    for (const Member& mem : *members) {
      if (without_slash(mem.path) != "DATA/GAME.DAT" && mem.path != "GAME.DAT") continue;
      std::optional<std::string> bytes = member_bytes(f, *m, mem, 1 << 20, helper());
      ASSERT_TRUE(bytes) << name;
      EXPECT_EQ(bytes->size(), 3000u) << name;
      // Never more than asked for, whatever the member's size.
      std::optional<std::string> some = member_bytes(f, *m, mem, 100, helper());
      ASSERT_TRUE(some) << name;
      EXPECT_EQ(*some, bytes->substr(0, 100)) << name;
    }
  }
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const Member* member_named(const Members& members, const std::string& path) {
  for (const Member& m : members)
    if (m.path == path) return &m;
  return nullptr;
}

struct Packed {
  const char* file;
  Format format;
  const char* method;
};

class PackedMembers : public ::testing::TestWithParam<Packed> {};

TEST_P(PackedMembers, ReadBackAsTheyWerePacked) {
  const Packed c = GetParam();
  std::unique_ptr<media::Medium> m = open(c.file);
  ASSERT_EQ(recognise(*m, helper()), c.format) << c.file;
  std::optional<Members> members = list_members(c.format, *m, nullptr, helper());
  ASSERT_TRUE(members) << c.file;
  const std::string text = file_text(archive("packed-text.txt"));
  ASSERT_GT(text.size(), 100000u);

  const Member* t = member_named(*members, "TEXT.TXT");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->method, c.method);
  EXPECT_LT(t->packed, t->size / 2) << "compressed";
  const std::optional<std::string> whole = member_bytes(c.format, *m, *t, 1 << 20, helper());
  ASSERT_TRUE(whole);
  EXPECT_TRUE(*whole == text) << "the text differs from " << whole->size() << " bytes";
  // Never more than asked for, whatever the member's size.
  EXPECT_EQ(member_bytes(c.format, *m, *t, 100, helper()), text.substr(0, 100));

  const Member* diz = member_named(*members, "FILE_ID.DIZ");
  ASSERT_TRUE(diz);
  EXPECT_EQ(diz->method, c.method);
  const std::optional<std::string> d = member_bytes(c.format, *m, *diz, 1 << 16, helper());
  ASSERT_TRUE(d);
  EXPECT_EQ(diz_comment(*d),
            "Line 1 of the package description Line 2 of the package description "
            "Line 3 of the package description Line 4 of the package description "
            "Line 5 of the package description Line 6 of the package description");

  const Member* zip = member_named(*members, "INNER.ZIP");
  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->method, c.method);
  EXPECT_EQ(member_bytes(c.format, *m, *zip, 4, helper()), std::string("PK\x03\x04"));
}

TEST_P(PackedMembers, DamagedOrCutDataGivesNoBytes) {
  const Packed c = GetParam();
  std::unique_ptr<media::Medium> m = open(c.file);
  std::optional<Members> members = list_members(c.format, *m, nullptr, helper());
  ASSERT_TRUE(members);
  const Member* t = member_named(*members, "TEXT.TXT");
  ASSERT_TRUE(t);
  std::string bytes = file_text(archive(c.file));
  bytes[static_cast<size_t>(t->offset + t->packed / 2)] ^= 0x5A;
  std::unique_ptr<media::Medium> damaged = media::make_memory_medium(bytes);
  EXPECT_FALSE(member_bytes(c.format, *damaged, *t, 1 << 20, helper())) << "a byte changed";
  Member cut = *t;
  cut.packed /= 2;
  EXPECT_FALSE(member_bytes(c.format, *m, cut, 1 << 20, helper())) << "half the data";
}

INSTANTIATE_TEST_SUITE_P(EachMethod, PackedMembers,
                         ::testing::Values(Packed{"packed-lh5", Format::kLzh, "-lh5-"},
                                           Packed{"packed-lh6", Format::kLzh, "-lh6-"},
                                           Packed{"packed-lh7", Format::kLzh, "-lh7-"},
                                           Packed{"packed-m1", Format::kArj, "method 1"},
                                           Packed{"packed-m2", Format::kArj, "method 2"},
                                           Packed{"packed-m3", Format::kArj, "method 3"},
                                           Packed{"packed-m4", Format::kArj, "method 4"}),
                         [](const ::testing::TestParamInfo<Packed>& i) {
                           std::string n = i.param.file;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

TEST(ArchiveRead, DamagedAndHostileArchivesAreRefusedWhole) {
  for (const char* name : {"bad-count.zip", "bad-offset.zip", "bad-many.zip", "bad-size.lzh",
                           "bad-loop.zoo", "bad-cut.arc", "bad-cut.7z", "bad-crc.arj"}) {
    std::unique_ptr<media::Medium> m = open(name);
    ASSERT_TRUE(m) << name;
    const std::optional<Format> f = recognise(*m, helper());
    ASSERT_TRUE(f) << name << " still looks like its format";
    std::string why;
    EXPECT_FALSE(list_members(*f, *m, &why, helper())) << name;
    EXPECT_FALSE(why.empty()) << name;
  }
  // A name with a control byte lists, and is refused by the folder above.
  std::unique_ptr<media::Medium> ctrl = open("bad-ctrl.zip");
  std::optional<Members> members = list_members(Format::kZip, *ctrl, nullptr);
  ASSERT_TRUE(members);
  EXPECT_FALSE(sound_member_path((*members)[0].path));
}

// A control byte in a name stored in UTF-8 stays one through the name's
// conversion to code page 437, and the archive is refused as for any other
// name holding one ("\xD0\x9F", the first letter of "ПРИВЕТ", made "A\x01"
// in its local and central headers).
TEST(ArchiveRead, AControlByteInAUtf8NameIsRefusedToo) {
  std::string bytes = file_text(archive("names-utf8.zip"));
  int changed = 0;
  for (size_t at = bytes.find("\xD0\x9F"); at != std::string::npos;
       at = bytes.find("\xD0\x9F"), ++changed)
    bytes.replace(at, 2, "A\x01");
  ASSERT_EQ(changed, 2);
  std::unique_ptr<media::Medium> m = media::make_memory_medium(bytes);
  std::optional<Members> members = list_members(Format::kZip, *m, nullptr);
  ASSERT_TRUE(members);
  ASSERT_EQ(members->size(), 2U);
  EXPECT_EQ((*members)[0].path, "A\x01?????");
  EXPECT_FALSE(sound_member_path((*members)[0].path));
  std::string why;
  EXPECT_FALSE(read_archive(*m, Format::kZip, ReadOptions{}, &why));
}

// The 8.3 name and long name of each item of an archive's top folder, as
// "NAME.EXT|long name".
std::vector<std::string> top_names(const std::string& fixture) {
  std::unique_ptr<media::Medium> m = open(fixture);
  std::string why;
  const std::optional<Format> f = m ? recognise(*m, helper()) : std::nullopt;
  if (!f) return {"(no archive)"};
  ReadOptions options;
  options.unpacker = helper();
  std::unique_ptr<ArchiveTree> tree = read_archive(*m, *f, options, &why);
  if (!tree) return {"(refused: " + why + ")"};
  std::vector<std::string> out;
  for (const Item& it : tree->root.items) out.push_back(it.entry.name + "|" + it.entry.long_name);
  return out;
}

TEST(ArchiveRead, MemberNamesInCodePage437AsTheArchiveDeclaresThem) {
  // UTF-8 names that are both "??????" in code page 437 are two files,
  // tailed in the archive's order.
  EXPECT_EQ(top_names("names-utf8.zip"),
            (std::vector<std::string>{"______~1|??????", "______~2|??????"}));
  // The same through the archive library.
  EXPECT_EQ(top_names("names-utf8.7z"),
            (std::vector<std::string>{"______~1|??????", "______~2|??????"}));
  // No character set declared: the UTF-8 bytes of "éé" are four code page
  // 437 characters, "├⌐├⌐", in the long name and the short name alike.
  EXPECT_EQ(top_names("names-raw.zip"),
            (std::vector<std::string>{"____~1.TXT|\xC3\xA9\xC3\xA9.txt"}));
  // The Unicode path extra field declares "café.txt" for "caf_.txt".
  EXPECT_EQ(top_names("names-unicode.zip"), (std::vector<std::string>{"CAF_~1.TXT|caf\x82.txt"}));
}

// A medium that counts the bytes read through it.
class CountingMedium : public media::Medium {
 public:
  explicit CountingMedium(std::unique_ptr<media::Medium> in) : in_(std::move(in)) {}
  uint64_t length() const override { return in_->length(); }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    read_ += n;
    return in_->read(offset, buffer, n);
  }
  uint64_t bytes_read() const { return read_; }

 private:
  std::unique_ptr<media::Medium> in_;
  uint64_t read_ = 0;
};

struct Looked {
  std::unique_ptr<ArchiveTree> tree;
  // Read beyond what listing the members reads.
  uint64_t bytes_read = 0;
  const Item* item(const std::string& name) const {
    for (const Item& it : tree->root.items)
      if (it.entry.name == name) return &it;
    return nullptr;
  }
};

Looked look_into(const std::string& fixture) {
  CountingMedium m(open(fixture));
  Looked out;
  const std::optional<Format> f = recognise(m, helper());
  if (!f) return out;
  ReadOptions options;
  options.descriptions = true;
  options.unpacker = helper();
  std::string why;
  CountingMedium listed(open(fixture));
  if (!list_members(*f, listed, &why, helper())) return out;
  const uint64_t before = m.bytes_read();
  out.tree = read_archive(m, *f, options, &why);
  out.bytes_read = m.bytes_read() - before - listed.bytes_read();
  return out;
}

TEST(ArchiveRead, AMemberThatIsNoArchiveIsUnpackedOnlyAsFarAsItsFirstBytes) {
  const Looked l = look_into("look-text.zip");
  ASSERT_TRUE(l.tree);
  const Item* big = l.item("BIG.TXT");
  ASSERT_TRUE(big);
  EXPECT_FALSE(big->nested);
  const Member& m = l.tree->members[static_cast<size_t>(big->member)];
  ASSERT_GT(m.packed, uint64_t{256} << 10);
  // The FILE_ID.DIZ and the first kilobytes of the text's deflate stream:
  // nowhere near its packed bytes, nor a 64 KB piece of them.
  EXPECT_LT(l.bytes_read, uint64_t{16} << 10);
  EXPECT_EQ(l.tree->comment, "Look 1.0") << "FILE_ID.DIZ still read";
  EXPECT_FALSE(l.tree->cut);
}

TEST(ArchiveRead, MembersThatAreArchivesAreFoundByTheirFirstBytesOrTheirEnd) {
  // Self-extractors, deflated and stored, beside a program holding none.
  const Looked sfx = look_into("look-sfx.zip");
  ASSERT_TRUE(sfx.tree);
  for (const char* name : {"SFXD.EXE", "SFXS.EXE"}) {
    const Item* it = sfx.item(name);
    ASSERT_TRUE(it) << name;
    ASSERT_TRUE(it->nested) << name;
    EXPECT_EQ(it->nested->comment, "Super Game 1.0 The best game of 1995") << name;
  }
  ASSERT_TRUE(sfx.item("PLAIN.EXE"));
  EXPECT_FALSE(sfx.item("PLAIN.EXE")->nested);
  EXPECT_FALSE(sfx.tree->cut);
  // An ARJ in an LZH (its member unpacked by the archive helper).
  const Looked lzh = look_into("look-arj.lzh");
  ASSERT_TRUE(lzh.tree);
  ASSERT_TRUE(lzh.item("GAME.ARJ"));
  ASSERT_TRUE(lzh.item("GAME.ARJ")->nested);
  EXPECT_EQ(lzh.item("GAME.ARJ")->nested->format, Format::kArj);
  // A tar, whose signature lies 257 bytes in.
  const Looked tar = look_into("look-tar.zip");
  ASSERT_TRUE(tar.tree);
  ASSERT_TRUE(tar.item("GAME.TAR"));
  ASSERT_TRUE(tar.item("GAME.TAR")->nested);
  EXPECT_EQ(tar.item("GAME.TAR")->nested->format, Format::kLibrary);
  // An ARJ in a ZIP (arc-nest.zip; the ZIPs and the LZH deeper in it are
  // read by the drive's tests).
  const Looked nest = look_into("arc-nest.zip");
  ASSERT_TRUE(nest.tree);
  ASSERT_TRUE(nest.item("L2.ARJ") && nest.item("L2.ARJ")->nested);
}

TEST(ArchiveRead, PlainFilesAreNoArchives) {
  for (const std::string& bytes :
       {std::string("hello"), std::string("MZ") + std::string(600, '\0'),
        std::string("\x1F\x8B\x08\x00", 4) + std::string(20, '\0'), std::string(3, '\x1A'),
        std::string("  -lh5-  ") + std::string(30, ' ')}) {
    std::unique_ptr<media::Medium> m = media::make_memory_medium(bytes);
    EXPECT_FALSE(recognise(*m, helper())) << bytes.substr(0, 8);
  }
}

TEST(ArchiveRead, MemberPathsThatCannotBeFileNames) {
  EXPECT_TRUE(sound_member_path("DATA/GAME.DAT"));
  EXPECT_TRUE(sound_member_path("./DATA\\GAME.DAT"));
  EXPECT_EQ(member_names("./DATA//A.TXT"), (std::vector<std::string>{"DATA", "A.TXT"}));
  for (const char* bad : {"", "/", "./", "../ETC/PASSWD", "A/../B", "A\x01.TXT", "A\x7F"})
    EXPECT_FALSE(sound_member_path(bad)) << bad;
  std::string deepest;
  for (size_t i = 0; i < kMostMemberFolders; ++i) deepest += "D/";
  EXPECT_TRUE(sound_member_path(deepest + "F.TXT"));
  EXPECT_FALSE(sound_member_path("D/" + deepest + "F.TXT")) << "a folder too deep";
}

TEST(DizText, LinesJoinedControlBytesDroppedCutToTheLongestComment) {
  EXPECT_EQ(diz_comment("Super Game 1.0\r\n  The best game\r\n\tof 1995\r\n\x1Ajunk"),
            "Super Game 1.0 The best game of 1995");
  EXPECT_EQ(diz_comment("\r\n\r\nA\x07 B\x1B[2J\n\n\nC  \n"), "A B[2J C");
  EXPECT_EQ(diz_comment("\xB0\xB1\xB2 box"), "\xB0\xB1\xB2 box") << "code page 437 kept";
  const std::string longer(400, 'x');
  EXPECT_EQ(diz_comment(longer).size(), kLongestComment);
  EXPECT_EQ(diz_comment(std::string(253, 'a') + "\n b"), std::string(253, 'a'))
      << "no blank left at the cut";
}

}  // namespace
}  // namespace disklore::archives
