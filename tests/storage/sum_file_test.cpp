#include "storage/sum_file.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "database/diskdel.h"
#include "storage/catalogue_file.h"
#include "support/memory_files.h"
#include "support/sample_database.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

// The checksums of the empty file, and two others of this test's making.
constexpr std::string_view kEmptyCrc = "00000000", kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e",
                           kEmptySha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
constexpr std::string_view kCrcA = "cbf43926", kMd5A = "0123456789abcdef0123456789abcdef",
                           kSha1A = "00112233445566778899aabbccddeeff00112233";
constexpr std::string_view kCrcB = "deadbeef", kMd5B = "fedcba9876543210fedcba9876543210",
                           kSha1B = "ffeeddccbbaa99887766554433221100ffeeddcc";

// Checksums from hex; an empty text leaves that one unknown.
Sums sums_of(std::string_view crc, std::string_view md5, std::string_view sha1) {
  Sums s;
  EXPECT_TRUE(crc.empty() || parse_sum_hex(crc, SumKind::kCrc32, &s));
  EXPECT_TRUE(md5.empty() || parse_sum_hex(md5, SumKind::kMd5, &s));
  EXPECT_TRUE(sha1.empty() || parse_sum_hex(sha1, SumKind::kSha1, &s));
  return s;
}

std::string tail(std::string_view crc, std::string_view md5, std::string_view sha1) {
  return std::string(crc) + "\t" + std::string(md5) + "\t" + std::string(sha1) + "\n";
}

// The rich database (GAMES with \ARCADE and \ARCADE\OLD, WORK 2 with
// \LETTERS) with checksums on some of its files and both disks.
void give_sums(Database& db) {
  db.sums.set_file(db.file(0), sums_of(kCrcA, kMd5A, kSha1A));  // COMMAND.COM in \ on GAMES
  db.sums.set_file(db.file(2), sums_of(kEmptyCrc, kEmptyMd5, kEmptySha1));  // README in \ARCADE\OLD
  db.sums.set_file(db.file(6), sums_of("", "", kSha1B));  // AUTOEXEC.BAT on WORK 2
  db.sums.set_images(db.disk(0), {ImageSums{"GAMES.IMG", 1474560, sums_of(kCrcA, kMd5A, kSha1A)},
                                  ImageSums{"GAMES.ZIP", 40960, sums_of(kCrcB, kMd5B, kSha1B)}});
  db.sums.set_images(db.disk(1), {ImageSums{"HD.VHD:2", 3221225472u, sums_of("", "", kSha1A)}});
}

struct Rich {
  Rich() {
    t.make_tables();
    build_rich(t.ctx);
    give_sums(t.ctx.db);
  }
  Database& db() { return t.ctx.db; }
  TestPlatform t;
};

std::string written(const Database& db) {
  MemoryFiles files;
  Created c = files.create_new("X.SUM");
  EXPECT_TRUE(write_sums(records_of(db), db.sums, *c.stream));
  c.stream->close();
  return *files.get("X.SUM");
}

// Reads `text` against the records of `db`, into its emptied table.
SumLoad read_back(Database& db, const std::string& text) {
  MemoryFiles files;
  files.put("X.SUM", text);
  std::unique_ptr<Stream> s = files.open("X.SUM", OpenMode::kReadBinary);
  Reader in(*s);
  db.sums.clear();
  return read_sums(in, records_of(db), db.sums);
}

std::string notices(const SumLoad& load) {
  std::string out;
  for (const SumNotice& n : load.notices) out += sum_notice_text("X.SUM", n) + "\n";
  return out;
}

// Every record's checksums, as one text to compare.
std::string table_of(const Database& db) {
  std::string out;
  for (uint16_t d = 0; d < db.nv; ++d)
    for (const ImageSums& i : db.sums.images(db.disk(d)))
      out += std::to_string(d) + " " + i.name + " " + std::to_string(i.size) + " " +
             sum_hex(i.sums, SumKind::kCrc32) + " " + sum_hex(i.sums, SumKind::kMd5) + " " +
             sum_hex(i.sums, SumKind::kSha1) + "\n";
  for (uint16_t f = 0; f < db.nf; ++f)
    if (const Sums* s = db.sums.file(db.file(f)))
      out += "file " + std::to_string(f) + " " + sum_hex(*s, SumKind::kCrc32) + " " +
             sum_hex(*s, SumKind::kMd5) + " " + sum_hex(*s, SumKind::kSha1) + "\n";
  return out;
}

const std::string kRichSums =
    std::string("DISKLORE CHECKSUMS 1\n") + "image\tGAMES\t\tGAMES.IMG\t1474560\t\t\t" +
    tail(kCrcA, kMd5A, kSha1A) + "image\tGAMES\t\tGAMES.ZIP\t40960\t\t\t" +
    tail(kCrcB, kMd5B, kSha1B) + "image\tWORK 2\t\tHD.VHD:2\t3221225472\t\t\t" +
    tail("", "", kSha1A) + "file\tGAMES\t\\\\\tCOMMAND.COM\t25307\t1987-04-02\t12:00:00\t" +
    tail(kCrcA, kMd5A, kSha1A) +
    "file\tGAMES\t\\\\ARCADE\\\\OLD\tREADME\t0\t2000-01-01\t00:00:00\t" +
    tail(kEmptyCrc, kEmptyMd5, kEmptySha1) +
    "file\tWORK 2\t\\\\\tAUTOEXEC.BAT\t128\t1988-07-09\t08:00:00\t" + tail("", "", kSha1B);

TEST(SumFile, WritesTheDocumentedLines) {
  Rich r;
  EXPECT_EQ(written(r.db()), kRichSums);
  EXPECT_TRUE(has_sums(records_of(r.db()), r.db().sums));
  r.db().sums.clear();
  EXPECT_FALSE(has_sums(records_of(r.db()), r.db().sums));
}

TEST(SumFile, ReadsBackWhatItWrote) {
  Rich r;
  const std::string before = table_of(r.db());
  const SumLoad load = read_back(r.db(), written(r.db()));
  EXPECT_EQ(notices(load), "");
  EXPECT_FALSE(load.damaged);
  EXPECT_EQ(load.attached, 6u);
  EXPECT_EQ(table_of(r.db()), before);
  EXPECT_TRUE(check_invariants(r.db(), nullptr));
}

// Tabs, line ends, backslashes and other control bytes in a path or a name
// are escaped, and each comes back as it was; upper-case hex reads too.
TEST(SumFile, EscapedTextsComeBackWhole) {
  Rich r;
  Database& db = r.db();
  db.dirnames[1] = make_text(r.t.core, std::string("\\A\tB\rC\nD\\E\x01\x7f\x82", 13));
  db.sums.set_images(db.disk(1), {ImageSums{"T\tAB\\.IMG", 1, sums_of(kCrcA, "", "")}});
  db.sums.set_file(db.file(1), sums_of(kCrcB, kMd5B, kSha1B));  // PAC.EXE in that path
  const std::string text = written(db);
  EXPECT_NE(text.find("image\tWORK 2\t\tT\\tAB\\\\.IMG\t1\t\t\tcbf43926\t\t\n"), std::string::npos);
  EXPECT_NE(text.find("file\tGAMES\t\\\\A\\tB\\rC\\nD\\\\E\\x01\\x7f\x82\tPAC.EXE\t51200\t"),
            std::string::npos);
  const std::string before = table_of(db);
  EXPECT_EQ(notices(read_back(db, text)), "");
  EXPECT_EQ(table_of(db), before);
  std::string upper = text;
  const size_t at = upper.find(kMd5B);
  for (size_t i = at; i < at + kMd5B.size(); ++i)
    upper[i] = static_cast<char>(std::toupper(upper[i]));
  EXPECT_EQ(notices(read_back(db, upper)), "");
  EXPECT_EQ(table_of(db), before);
}

// Files of one key (the same name, size, date and time in one folder of
// one disk, or on two disks of one name) take the lines of the key in
// order; a copy without checksums before one with them keeps its place by
// a line with none.
TEST(SumFile, TheNthLineOfAKeyIsTheNthRecords) {
  TestPlatform t;
  t.make_tables();
  add_disk(t.ctx, "TWIN       ", 0, 0, 3, 0, 0, 'N');
  add_disk(t.ctx, "TWIN       ", 0, 0, 1, 0, 0, 'N');
  for (const uint16_t d : {uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{1}})
    add_file(t.ctx,
             {"SAME", "DAT", pack_date(1990, 1, 1), 0, 10, d, 0, std::nullopt, std::nullopt});
  Database& db = t.ctx.db;
  db.sums.set_file(db.file(1), sums_of(kCrcA, kMd5A, kSha1A));
  db.sums.set_file(db.file(3), sums_of(kCrcB, kMd5B, kSha1B));
  db.sums.set_images(db.disk(1), {ImageSums{"TWIN.IMG", 5, sums_of(kCrcB, "", "")}});
  const std::string key = "file\tTWIN\t\\\\\tSAME.DAT\t10\t1990-01-01\t00:00:00\t";
  EXPECT_EQ(written(db), std::string("DISKLORE CHECKSUMS 1\n") +
                             "image\tTWIN\t\tTWIN.IMG\t5\t\t\t\t\t\n" +
                             "image\tTWIN\t\tTWIN.IMG\t5\t\t\t" + tail(kCrcB, "", "") + key +
                             tail("", "", "") + key + tail(kCrcA, kMd5A, kSha1A) + key +
                             tail("", "", "") + key + tail(kCrcB, kMd5B, kSha1B));
  const std::string before = table_of(db);
  EXPECT_EQ(notices(read_back(db, written(db))), "");
  EXPECT_EQ(table_of(db), before);
  // The key as a reader of its own makes it from a record.
  EXPECT_EQ(sum_key(sum_line_of_file(records_of(db), db.file(3))) + "\t", key);
}

// Each damaged line is dropped with its number and reason; the lines
// around it are kept.
TEST(SumFile, DamagedLinesAreDroppedWithTheirLine) {
  const std::string good =
      "file\tGAMES\t\\\\\tCOMMAND.COM\t25307\t1987-04-02\t12:00:00\t" + tail(kCrcA, kMd5A, kSha1A);
  const std::string later =
      "file\tWORK 2\t\\\\\tAUTOEXEC.BAT\t128\t1988-07-09\t08:00:00\t" + tail("", "", kSha1B);
  const std::string rest = "\tGAMES\t\\\\\tPAC.EXE\t51200\t1989-05-06\t01:02:04\t";
  struct Case {
    const char* what;
    std::string line;
    std::string why;
  };
  const Case cases[] = {
      {"kind", "dir" + rest + tail(kCrcA, "", ""), "the kind is neither image nor file"},
      {"fields", "file\tGAMES\t\\\\\tPAC.EXE\n", "not 10 fields parted by tabs"},
      {"eleven fields", "file" + rest + "\t" + tail(kCrcA, "", ""), "not 10 fields parted by tabs"},
      {"short crc", "file" + rest + tail("cbf4392", "", ""), "the CRC32 is not 8 hex digits"},
      {"md5 not hex", "file" + rest + tail("", "0123456789abcdef0123456789abcdeg", ""),
       "the MD5 is not 32 hex digits"},
      {"long sha1", "file" + rest + tail("", "", std::string(kSha1A) + "0"),
       "the SHA-1 is not 40 hex digits"},
      {"size", "file\tGAMES\t\\\\\tPAC.EXE\t-1\t1989-05-06\t01:02:04\t" + tail(kCrcA, "", ""),
       "the size is no number"},
      {"file size over 32 bits",
       "file\tGAMES\t\\\\\tPAC.EXE\t4294967296\t1989-05-06\t01:02:04\t" + tail(kCrcA, "", ""),
       "the size is no number"},
      {"date", "file\tGAMES\t\\\\\tPAC.EXE\t51200\t1989-5-6\t01:02:04\t" + tail(kCrcA, "", ""),
       "the date or time is not YYYY-MM-DD HH:MM:SS"},
      {"odd second",
       "file\tGAMES\t\\\\\tPAC.EXE\t51200\t1989-05-06\t01:02:05\t" + tail(kCrcA, "", ""),
       "the date or time is not YYYY-MM-DD HH:MM:SS"},
      {"image with a date", "image\tGAMES\t\tX.IMG\t1\t1989-05-06\t\t" + tail(kCrcA, "", ""),
       "an image line with a path, date or time"},
      {"escape", "file\tGAMES\t\\q\tPAC.EXE\t51200\t1989-05-06\t01:02:04\t" + tail(kCrcA, "", ""),
       "a backslash begins no escape"},
      {"short hex escape",
       "file\tGAMES\t\\x4\tPAC.EXE\t51200\t1989-05-06\t01:02:04\t" + tail(kCrcA, "", ""),
       "a backslash begins no escape"},
      {"control byte", "file\tGA\x1bMES" + rest.substr(6) + tail(kCrcA, "", ""),
       "a control byte 1Bh"},
      {"carriage return", "file" + rest + kCrcA.data() + std::string("\t\t\r\n"),
       "a control byte 0Dh"},
      {"empty", "\n", "not 10 fields parted by tabs"},
      {"no such file",
       "file\tGAMES\t\\\\\tPAC.EXE\t51201\t1989-05-06\t01:02:04\t" + tail(kCrcA, "", ""),
       "no file of the catalogue matches it"},
      {"no such disk", "image\tNONE\t\tX.IMG\t1\t\t\t" + tail(kCrcA, "", ""),
       "no disk of the catalogue matches it"},
      {"a second line for one file", good, "no file of the catalogue matches it"},
      {"a megabyte", "file" + std::string(1 << 20, 'x') + "\n",
       "the line is longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    Rich r;
    const SumLoad load =
        read_back(r.db(), std::string(kSumVersionLine) + "\n" + good + c.line + later);
    EXPECT_EQ(notices(load), "X.SUM line 3: " + c.why + "\n") << c.what;
    EXPECT_TRUE(load.damaged) << c.what;
    EXPECT_EQ(load.attached, 2u) << c.what;
    EXPECT_NE(r.db().sums.file(r.db().file(0)), nullptr) << c.what;
    EXPECT_NE(r.db().sums.file(r.db().file(6)), nullptr) << c.what;
    EXPECT_EQ(r.db().sums.file(r.db().file(1)), nullptr) << c.what;
  }
}

TEST(SumFile, AFileOfAnotherKindIsDroppedWhole) {
  struct Case {
    const char* what;
    std::string text;
    std::string notice;
  };
  const Case cases[] = {
      {"empty", "", "X.SUM line 1: the file is empty, without its version line\n"},
      {"version 2", "DISKLORE CHECKSUMS 2\n" + kRichSums.substr(21),
       "X.SUM line 1: the first line is not \"DISKLORE CHECKSUMS 1\"\n"},
      {"a catalogue", "DISKLORE\n2.01\n",
       "X.SUM line 1: the first line is not \"DISKLORE CHECKSUMS 1\"\n"},
  };
  for (const Case& c : cases) {
    Rich r;
    const SumLoad load = read_back(r.db(), c.text);
    EXPECT_EQ(notices(load), c.notice) << c.what;
    EXPECT_TRUE(load.damaged) << c.what;
    EXPECT_TRUE(r.db().sums.empty()) << c.what;
  }
}

// Every prefix of a good file: the lines before the cut are kept, the line
// cut short is dropped with a notice, nothing else is lost.
TEST(SumFile, EveryTruncationKeepsTheWholeLinesBeforeIt) {
  Rich r;
  const std::string text = written(r.db());
  for (size_t n = 0; n < text.size(); ++n) {
    const std::string cut = text.substr(0, n);
    const SumLoad load = read_back(r.db(), cut);
    const size_t whole = static_cast<size_t>(std::count(cut.begin(), cut.end(), '\n'));
    const bool at_line_end = n == 0 || text[n - 1] == '\n';
    EXPECT_EQ(load.damaged, !at_line_end || n == 0) << n;
    EXPECT_EQ(load.attached, whole > 0 ? whole - 1 : 0) << n;
    if (!at_line_end && whole > 0) {
      EXPECT_EQ(notices(load), "X.SUM line " + std::to_string(whole + 1) +
                                   ": the line is cut short: the file ends before its line end\n")
          << n;
    }
    EXPECT_TRUE(check_invariants(r.db(), nullptr)) << n;
  }
}

// Notices past the first twenty are counted, not kept: a file of a million
// bad lines costs no more memory than one.
TEST(SumFile, NoticesPastTheFirstAreCounted) {
  Rich r;
  std::string text = std::string(kSumVersionLine) + "\n";
  for (int i = 0; i < 1000; ++i) text += "image\tNONE\t\tX.IMG\t1\t\t\t" + tail(kCrcA, "", "");
  const SumLoad load = read_back(r.db(), text);
  EXPECT_EQ(load.dropped, 1000u);
  EXPECT_EQ(load.notices.size(), kSumNoticesKept);
  EXPECT_EQ(load.notices.back().line, kSumNoticesKept + 1);
}

// Image lines of a disk that is there, each of another name: the keys they
// are counted by stop at what the disks can hold.
TEST(SumFile, ImageLinesAreBoundedByTheDisks) {
  Rich r;
  std::string text = std::string(kSumVersionLine) + "\n";
  for (int i = 0; i < 1000; ++i)
    text += "image\tGAMES\t\tX" + std::to_string(i) + ".IMG\t1\t\t\t" + tail(kCrcA, "", "");
  const SumLoad load = read_back(r.db(), text);
  EXPECT_EQ(load.attached, 128u);  // the most images one disk has
  EXPECT_EQ(load.dropped, 872u);
  EXPECT_EQ(r.db().sums.images(r.db().disk(0)).size(), 128u);
  EXPECT_EQ(notices(load).substr(0, 53), "X.SUM line 130: more image lines than one disk has\nX.");
}

// The checksums' table is held to the records by the invariants, and every
// operation that releases records drops theirs.
TEST(SumFile, RecordsReleasedTakeTheirChecksumsWithThem) {
  Rich r;
  Database& db = r.db();
  std::string why;
  ASSERT_TRUE(check_invariants(db, &why)) << why;
  remove_disk(db, 0);  // GAMES: its image and its files' checksums go
  EXPECT_TRUE(check_invariants(db, &why)) << why;
  EXPECT_EQ(db.sums.disk_count(), 1u);
  EXPECT_EQ(db.sums.file_count(), 1u);
  EXPECT_NE(db.sums.file(db.file(2)), nullptr);  // AUTOEXEC.BAT, now file 2
  // A record released behind the table's back is caught.
  Owned<FileRec> stray = make_owned<FileRec>(r.t.core);
  db.sums.set_file(*stray, sums_of(kCrcA, "", ""));
  EXPECT_FALSE(check_invariants(db, &why));
  EXPECT_EQ(why, "checksums are kept for a file that is not in the tables");
  db.sums.drop_file(*stray);
  freeall(db, r.t.console);
  EXPECT_TRUE(db.sums.empty());
}

TEST(SumFile, NamesAndChecksumsAsTexts) {
  EXPECT_EQ(sum_file_name("GAMES.DIR"), "GAMES.DIR.SUM");
  EXPECT_EQ(sum_file_name("B:\\CAT\\GAMES.BAK"), "B:\\CAT\\GAMES.BAK.SUM");
  EXPECT_EQ((ImageSums{"HD.VHD:2", 0, {}}.file_name()), "HD.VHD");
  EXPECT_EQ((ImageSums{"A:B.IMG", 0, {}}.file_name()), "A:B.IMG");
  EXPECT_EQ((ImageSums{"X:", 0, {}}.file_name()), "X:");
  Sums s;
  EXPECT_EQ(sum_hex(s, SumKind::kCrc32), "");
  EXPECT_FALSE(parse_sum_hex("12345678 ", SumKind::kCrc32, &s));
  EXPECT_FALSE(parse_sum_hex("", SumKind::kSha1, &s));
  EXPECT_EQ(s.known, 0);
  EXPECT_TRUE(parse_sum_hex("0000ABCD", SumKind::kCrc32, &s));
  EXPECT_EQ(s.crc32, 0xABCDu);
  EXPECT_EQ(sum_hex(s, SumKind::kCrc32), "0000abcd");
}

// No listing or export takes the place of a checksums file, known by its
// first line as a catalogue is.
TEST(SumFile, AChecksumsFileIsKeptFromOutput) {
  MemoryFiles files;
  files.put("GAMES.DIR.SUM", std::string(kSumVersionLine) + "\n");
  files.put("NOTES.SUM", std::string(kSumVersionLine) + " and more\n");
  EXPECT_TRUE(kept_from_output(files, "GAMES.DIR.SUM"));
  EXPECT_FALSE(kept_from_output(files, "NOTES.SUM"));
}

}  // namespace
}  // namespace disklore::test

namespace disklore::test {
namespace {

// An image line of GAMES with the name given, a CRC32 and nothing more.
std::string image_line(std::string_view name) {
  return "image\tGAMES\t\t" + std::string(name) + "\t1\t\t\t" + tail(kCrcA, "", "");
}

struct ReadLine {
  SumReader::Next next;
  std::string name_or_why;
};

// Every line the reader gives of `text`, its name or why it was dropped.
std::vector<ReadLine> lines_of(const std::string& text) {
  MemoryFiles files;
  files.put("X.SUM", text);
  std::unique_ptr<Stream> s = files.open("X.SUM", OpenMode::kReadBinary);
  Reader in(*s);
  SumReader reader(in);
  std::vector<ReadLine> out;
  SumLine line;
  std::string why;
  for (SumReader::Next n; (n = reader.next(&line, &why)) != SumReader::Next::kEnd;)
    out.push_back(ReadLine{n, n == SumReader::Next::kLine ? line.name : why});
  return out;
}

// Each byte at each place of a name: a control byte other than the tab is
// told wherever it lies in the line, every other byte is the name's.
TEST(SumFile, EveryControlByteAtEveryPlaceOfALine) {
  for (int b = 0; b < 256; ++b) {
    if (b == '\t' || b == '\n' || b == '\\') continue;  // the tab parts, the backslash escapes
    std::string text = std::string(kSumVersionLine) + "\n";
    std::vector<std::string> names;
    for (size_t at = 0; at < 20; ++at) {
      std::string name(20, 'N');
      name[at] = static_cast<char>(b);
      names.push_back(name);
      text += image_line(name);
    }
    const std::vector<ReadLine> got = lines_of(text);
    ASSERT_EQ(got.size(), names.size()) << b;
    const bool control = b < 0x20 || b == 0x7F;
    char what[48];
    std::snprintf(what, sizeof what, "a control byte %02Xh", b);
    for (size_t at = 0; at < names.size(); ++at) {
      EXPECT_EQ(got[at].next, control ? SumReader::Next::kBad : SumReader::Next::kLine) << b << at;
      EXPECT_EQ(got[at].name_or_why, control ? std::string(what) : names[at]) << b << at;
    }
  }
}

// A line of the most bytes is kept and one of a byte more is dropped,
// wherever it lies against the end of the reader's buffer; the line after
// either is read whole.
TEST(SumFile, TheLineLimitHoldsAcrossTheBufferEnd) {
  const std::string filler = image_line(std::string(3000, 'F'));
  const size_t shortest = image_line("F").size();
  for (size_t before_end : {1u, 2u, 7u, 8u, 9u, 100u, 4095u, 4096u, 4097u, 4098u, 5000u}) {
    for (size_t bytes : {kSumLineLimit, kSumLineLimit + 1}) {
      std::string text = std::string(kSumVersionLine) + "\n";
      size_t fillers = 0;
      while (kStreamBuffer - before_end - text.size() >= filler.size() + shortest) {
        text += filler;
        ++fillers;
      }
      text += image_line(std::string(kStreamBuffer - before_end - text.size() - shortest + 1, 'F'));
      ++fillers;
      ASSERT_EQ(text.size(), kStreamBuffer - before_end);
      // The line's LF is not among its bytes.
      const std::string name(bytes + 1 - image_line("").size(), 'L');
      text += image_line(name) + image_line("AFTER");
      const std::vector<ReadLine> got = lines_of(text);
      ASSERT_EQ(got.size(), fillers + 2) << before_end << " " << bytes;
      if (bytes == kSumLineLimit) {
        EXPECT_EQ(got[fillers].next, SumReader::Next::kLine) << before_end;
        EXPECT_EQ(got[fillers].name_or_why, name) << before_end;
      } else {
        EXPECT_EQ(got[fillers].next, SumReader::Next::kBad) << before_end;
        EXPECT_EQ(got[fillers].name_or_why, "the line is longer than 4096 bytes") << before_end;
      }
      EXPECT_EQ(got[fillers + 1].name_or_why, "AFTER") << before_end << " " << bytes;
    }
  }
}

}  // namespace
}  // namespace disklore::test
