#include "platform/host/drives/dos_files.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/folder_fixture.h"
#include "platform/host/drives/folder_source.h"
#include "support/scripted_console.h"

namespace disklore {
namespace {

using test::ScratchFolder;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class MemoryStream : public Stream {
 public:
  explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t read(void* buffer, size_t n) override {
    n = std::min(n, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  size_t write(const void*, size_t) override { return 0; }
  bool flush() override { return true; }
  bool close() override { return true; }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

// An image drive: files can be read by their DOS names, nothing written.
class FakeImage : public DiskSource {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> opened;
  std::optional<std::string> label() override { return std::nullopt; }
  std::unique_ptr<DirSearch> list(std::string_view) override { return nullptr; }
  bool create_label(std::string_view, const DateTime&) override { return false; }
  bool rename_label(std::string_view, std::string_view, const DateTime&) override { return false; }
  std::optional<FreeSpace> free_space() override { return std::nullopt; }
  std::unique_ptr<Stream> open_read(std::string_view path) override {
    opened.emplace_back(path);
    auto it = files.find(std::string(path));
    if (it == files.end()) return nullptr;
    return std::make_unique<MemoryStream>(it->second);
  }
  std::optional<std::string> host_path(std::string_view) override { return std::nullopt; }
  std::string describe() const override { return "IMAGE.IMG"; }
};

struct DosFilesTest : ::testing::Test {
  DosFilesTest() {
    f.dir("c");
    f.dir("d");
    f.dir("d/cat");
    f.file("c/Old.Dir", "old");
    f.dir("c/Sub");
    auto one = [](std::unique_ptr<DiskSource> s) {
      std::vector<std::unique_ptr<DiskSource>> v;
      v.push_back(std::move(s));
      return v;
    };
    table.set('C', one(std::make_unique<FolderSource>(f.at("c"), std::nullopt)), false);
    table.set('D', one(std::make_unique<FolderSource>(f.at("d"), std::nullopt)), false);
    auto img = std::make_unique<FakeImage>();
    image = img.get();
    image->files["\\README.TXT"] =
        "line 1\r\nline 2\r\n\x1a"
        "after the end";
    table.set('B', one(std::move(img)), true);
  }
  DosFiles files(PrinterSink printer) { return DosFiles(table, console, std::move(printer)); }
  bool write(Files& fs, std::string_view name, std::string_view bytes,
             OpenMode mode = OpenMode::kWriteBinary) {
    std::unique_ptr<Stream> s = fs.open(name, mode);
    if (!s) return false;
    bool ok = s->write(bytes.data(), bytes.size()) == bytes.size();
    return s->close() && ok;
  }
  std::optional<std::string> read(Files& fs, std::string_view name, OpenMode mode,
                                  size_t chunk = 64) {
    std::unique_ptr<Stream> s = fs.open(name, mode);
    if (!s) return std::nullopt;
    std::string out;
    std::vector<char> buf(chunk);
    size_t n;
    while ((n = s->read(buf.data(), chunk)) > 0) out.append(buf.data(), n);
    return out;
  }

  ScratchFolder f;
  DriveTable table;
  test::FakeBreak breaks;
  test::ScriptedConsole console{breaks};
  FakeImage* image;
  PrinterSink to_file{PrinterSink::Kind::kFile, ""};
};

TEST_F(DosFilesTest, TypedNamesOpenTheirHostFiles) {
  DosFiles fs = files({PrinterSink::Kind::kFile, f.at("PRN.TXT")});
  struct {
    const char* typed;
    const char* host;  // relative to the scratch folder; nullptr: nothing opens
  } cases[] = {
      {"DISKLORE.DIR", "c/DISKLORE.DIR"},
      {"OLD.DIR", "c/Old.Dir"},  // an existing file whatever its case
      {"c:old.dir", "c/Old.Dir"},
      {"\\NEW.DIR", "c/NEW.DIR"},  // a new one as typed
      {"SUB\\IN.DIR", "c/Sub/IN.DIR"},
      {"D:\\CAT\\WORK.DIR", "d/cat/WORK.DIR"},
      {"D:/cat/Work2.dir", "d/cat/Work2.dir"},
      {"D:WORK.DIR", "d/WORK.DIR"},
      // Names that look like commands or options are names, nothing more.
      {"$(touch PWNED)", "c/$(touch PWNED)"},
      {"-rf", "c/-rf"},
      {"|echo hi", "c/|echo hi"},
      {"D:\\NOSUCH\\X.DIR", nullptr},
      {"Q:X.DIR", nullptr},  // no drive there
      {"B:X.DIR", nullptr},  // an image takes no files
      {"SUB", nullptr},      // a directory
      {"", nullptr},
      {"AUX", nullptr},
  };
  for (const auto& c : cases) {
    std::string content = std::string("written as ") + c.typed;
    bool ok = write(fs, c.typed, content);
    EXPECT_EQ(ok, c.host != nullptr) << c.typed;
    if (c.host) {
      EXPECT_EQ(slurp(f.at(c.host)), content) << c.typed;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(f.at("c/PWNED")));
  EXPECT_FALSE(std::filesystem::exists(f.at("PRN.TXT")));
}

// A name that no drive of the map can hold: its letter has nothing behind
// it, or its path climbs above the root. A missing file of a drive there,
// a device or a name that names nothing is not.
TEST_F(DosFilesTest, NamesOutsideEveryDrive) {
  DosFiles fs = files(to_file);
  const struct {
    const char* typed;
    bool outside;
  } cases[] = {
      {"Q:X.DIR", true},
      {"q:\\CAT\\X.DIR", true},
      {"..\\X.DIR", true},
      {"D:\\CAT\\..\\..\\X.DIR", true},
      {"C:/../Old.Dir", true},
      {"D:\\CAT\\..\\X.DIR", false},  // up to the root, no further
      {"D:\\CAT\\.\\WORK.DIR", false},
      {"NOSUCH.DIR", false},
      {"B:X.DIR", false},  // an image drive
      {"Q:NUL", false},    // a device, on every drive
      {"1:X.DIR", false},  // names nothing
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs.outside_every_drive(c.typed), c.outside) << c.typed;
    if (c.outside) {
      EXPECT_EQ(fs.open(c.typed, OpenMode::kReadBinary), nullptr) << c.typed;
    }
  }
}

TEST_F(DosFilesTest, DevicesWithOrWithoutColon) {
  DosFiles fs = files({PrinterSink::Kind::kFile, f.at("PRN.TXT")});
  // The console: bytes unchanged in text mode, since the terminal adds the CR.
  for (const char* con : {"CON", "CON:", "con:"})
    EXPECT_TRUE(write(fs, con, std::string(con) + "\n\f", OpenMode::kWriteText));
  EXPECT_EQ(console.output(), "CON\n\fCON:\n\fcon:\n\f");
  EXPECT_FALSE(fs.open("CON", OpenMode::kReadText));
  // The printer: every listing is added at the end, with CR LF in text mode.
  EXPECT_TRUE(write(fs, "PRN:", "one\n", OpenMode::kWriteText));
  EXPECT_TRUE(write(fs, "PRN", "two\n", OpenMode::kWriteText));
  EXPECT_TRUE(write(fs, "LPT1:", "raw\n", OpenMode::kWriteBinary));
  EXPECT_EQ(slurp(f.at("PRN.TXT")), "one\r\ntwo\r\nraw\n");
  EXPECT_FALSE(fs.open("PRN", OpenMode::kReadBinary));
  // NUL takes everything and reads empty; nothing lands anywhere.
  EXPECT_TRUE(write(fs, "NUL", "gone"));
  EXPECT_TRUE(write(fs, "nul:", "gone", OpenMode::kWriteText));
  EXPECT_EQ(read(fs, "NUL", OpenMode::kReadBinary), "");
  EXPECT_FALSE(std::filesystem::exists(f.at("c/NUL")));
  // Devices are no files.
  for (const char* dev : {"CON", "PRN:", "NUL", "AUX", "NUL.DIR", "D:\\CAT\\NUL.$$$"}) {
    EXPECT_FALSE(fs.exists(dev)) << dev;
    EXPECT_FALSE(fs.remove(dev)) << dev;
  }
  // As on DOS, a device's name names it whatever the drive, the folder and
  // the extension: the database saved to NUL (completed to NUL.DIR, written
  // first as NUL.$$$) goes nowhere, a listing to PRN.LST is printed.
  EXPECT_TRUE(write(fs, "NUL.DIR", "gone"));
  EXPECT_TRUE(write(fs, "NUL.$$$", "gone"));
  EXPECT_TRUE(write(fs, "D:\\CAT\\NUL.$$$", "gone"));
  EXPECT_FALSE(std::filesystem::exists(f.at("c/NUL.DIR")));
  EXPECT_FALSE(std::filesystem::exists(f.at("c/NUL.$$$")));
  EXPECT_FALSE(std::filesystem::exists(f.at("d/cat/NUL.$$$")));
  EXPECT_TRUE(write(fs, "PRN.LST", "four\n", OpenMode::kWriteText));
  EXPECT_EQ(slurp(f.at("PRN.TXT")), "one\r\ntwo\r\nraw\nfour\r\n");
  EXPECT_FALSE(std::filesystem::exists(f.at("c/PRN.LST")));
  EXPECT_FALSE(fs.rename("NUL.DIR", "X.DIR"));
}

// Text from outside (a catalogue's comment) shows on the console as
// characters, its line ends and form feed too, beside the program's own
// line end; the printer and a file take its bytes, in text mode as any.
TEST_F(DosFilesTest, OutsideTextIsCharactersOnTheConsoleAndBytesElsewhere) {
  DosFiles fs = files({PrinterSink::Kind::kFile, f.at("PRN.TXT")});
  const std::string text = "SAFE\fEVIL\r\n";
  for (const char* name : {"CON", "PRN", "C:LIST.TXT"}) {
    std::unique_ptr<Stream> s = fs.open(name, OpenMode::kWriteText);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->write_outside(text.data(), text.size()), text.size()) << name;
    EXPECT_EQ(s->write("\n", 1), 1u) << name;
    EXPECT_TRUE(s->close()) << name;
  }
  EXPECT_EQ(console.output(), "SAFE\u2640EVIL\u266A\u25D9\n");
  EXPECT_EQ(slurp(f.at("PRN.TXT")), "SAFE\fEVIL\r\r\n\r\n");
  EXPECT_EQ(slurp(f.at("c/LIST.TXT")), "SAFE\fEVIL\r\r\n\r\n");
}

// A new file is made only where nothing holds the name: an existing file
// (whatever its case), a directory or a link, dangling or not, is taken and
// left as it was; nothing is ever made through a link. An image drive and a
// missing folder take no new file (not "taken": no other name would do);
// a device opens as for writing.
TEST_F(DosFilesTest, CreateNewMakesOnlyAFileNothingHolds) {
  DosFiles fs = files({PrinterSink::Kind::kFile, f.at("PRN.TXT")});
  f.file("outside", "victim");
  ASSERT_EQ(symlink(f.at("outside").c_str(), f.at("c/LINK.$$$").c_str()), 0);
  ASSERT_EQ(symlink(f.at("made-through-link").c_str(), f.at("c/DANGLING.$$$").c_str()), 0);
  struct Case {
    const char* typed;
    const char* host;  // the file made, relative to the scratch folder
    bool taken;
  };
  const Case cases[] = {
      {"NEW.$$$", "c/NEW.$$$", false},
      {"D:\\CAT\\NEW.$$$", "d/cat/NEW.$$$", false},
      {"OLD.DIR", nullptr, true},
      {"old.dir", nullptr, true},
      {"SUB", nullptr, true},
      {"LINK.$$$", nullptr, true},
      {"DANGLING.$$$", nullptr, true},
      {"B:NEW.$$$", nullptr, false},
      {"D:\\NOSUCH\\NEW.$$$", nullptr, false},
      {"Q:NEW.$$$", nullptr, false},
      {"AUX", nullptr, false},
  };
  for (const Case& c : cases) {
    Created made = fs.create_new(c.typed);
    EXPECT_EQ(made.stream != nullptr, c.host != nullptr) << c.typed;
    EXPECT_EQ(made.taken, c.taken) << c.typed;
    if (!made.stream) continue;
    EXPECT_EQ(made.stream->write("new", 3), 3u) << c.typed;
    EXPECT_TRUE(made.stream->close()) << c.typed;
    EXPECT_EQ(slurp(f.at(c.host)), "new") << c.typed;
  }
  EXPECT_EQ(slurp(f.at("c/Old.Dir")), "old");
  EXPECT_EQ(slurp(f.at("outside")), "victim");
  EXPECT_FALSE(std::filesystem::exists(f.at("made-through-link")));
  EXPECT_TRUE(std::filesystem::is_symlink(f.at("c/LINK.$$$")));
  // A device is no file, whatever the extension.
  Created nul = fs.create_new("NUL.$$$");
  ASSERT_TRUE(nul.stream);
  EXPECT_EQ(nul.stream->write("gone", 4), 4u);
  EXPECT_FALSE(std::filesystem::exists(f.at("c/NUL.$$$")));
  Created prn = fs.create_new("PRN.$$$");
  ASSERT_TRUE(prn.stream);
  EXPECT_EQ(prn.stream->write("printed", 7), 7u);
  EXPECT_TRUE(prn.stream->close());
  EXPECT_EQ(slurp(f.at("PRN.TXT")), "printed");
}

// A listing (or any file written from its start) onto a name that is a
// link: the link gives way to a new file, and what it led to, inside the
// folder drive or outside it, is never written.
TEST_F(DosFilesTest, AFileWrittenFromItsStartReplacesALink) {
  DosFiles fs = files({PrinterSink::Kind::kFile, f.at("PRN.TXT")});
  f.file("outside", "victim");
  f.file("c/INSIDE.TXT", "inside");
  for (OpenMode mode : {OpenMode::kWriteText, OpenMode::kWriteBinary}) {
    for (const char* target : {"outside", "c/INSIDE.TXT", "made-through-link"}) {
      const std::string what = std::string(target) + (mode == OpenMode::kWriteText ? " text" : "");
      std::filesystem::remove(f.at("c/LIST.TXT"));
      ASSERT_EQ(symlink(f.at(target).c_str(), f.at("c/LIST.TXT").c_str()), 0);
      auto out = fs.open("LIST.TXT", mode);
      ASSERT_TRUE(out) << what;
      EXPECT_EQ(out->write("new\n", 4), 4u) << what;
      EXPECT_TRUE(out->close()) << what;
      EXPECT_FALSE(std::filesystem::is_symlink(f.at("c/LIST.TXT"))) << what;
      EXPECT_EQ(slurp(f.at("c/LIST.TXT")), mode == OpenMode::kWriteText ? "new\r\n" : "new\n")
          << what;
    }
  }
  EXPECT_EQ(slurp(f.at("outside")), "victim");
  EXPECT_EQ(slurp(f.at("c/INSIDE.TXT")), "inside");
  EXPECT_FALSE(std::filesystem::exists(f.at("made-through-link")));
}

TEST_F(DosFilesTest, TextAndBinaryModes) {
  DosFiles fs = files(to_file);
  EXPECT_TRUE(write(fs, "T.TXT", "a\nb\n\n", OpenMode::kWriteText));
  EXPECT_EQ(slurp(f.at("c/T.TXT")), "a\r\nb\r\n\r\n");
  EXPECT_TRUE(write(fs, "T.TXT", "c\n", OpenMode::kAppendText));
  EXPECT_EQ(slurp(f.at("c/T.TXT")), "a\r\nb\r\n\r\nc\r\n");
  EXPECT_TRUE(write(fs, "B.BIN", "a\nb\r\n\x1a", OpenMode::kWriteBinary));
  EXPECT_EQ(slurp(f.at("c/B.BIN")), "a\nb\r\n\x1a");
  EXPECT_TRUE(write(fs, "B.BIN", "x"));  // writing cuts the file to length first
  EXPECT_EQ(slurp(f.at("c/B.BIN")), "x");

  f.file("c/R.TXT", "one\r\ntwo\rthree\r\n\r\nend\x1a not this");
  for (size_t chunk : {1, 2, 3, 64}) {
    EXPECT_EQ(read(fs, "R.TXT", OpenMode::kReadText, chunk), "one\ntwo\rthree\n\nend") << chunk;
  }
  EXPECT_EQ(read(fs, "R.TXT", OpenMode::kReadBinary),
            std::string("one\r\ntwo\rthree\r\n\r\nend\x1a not this"));
  EXPECT_FALSE(read(fs, "MISSING.TXT", OpenMode::kReadText));
}

TEST_F(DosFilesTest, ImageDrivesAreReadOnly) {
  DosFiles fs = files(to_file);
  EXPECT_EQ(read(fs, "B:\\README.TXT", OpenMode::kReadText), "line 1\nline 2\n");
  EXPECT_EQ(read(fs, "b:readme.txt", OpenMode::kReadBinary), std::string("line 1\r\nline 2\r\n\x1a"
                                                                         "after the end"));
  EXPECT_EQ(image->opened.back(), "\\README.TXT");  // DOS names are upper case
  EXPECT_TRUE(fs.exists("B:README.TXT"));
  EXPECT_FALSE(fs.exists("B:OTHER.TXT"));
  for (OpenMode m : {OpenMode::kWriteBinary, OpenMode::kWriteText, OpenMode::kAppendText})
    EXPECT_FALSE(fs.open("B:README.TXT", m));
  EXPECT_FALSE(fs.remove("B:README.TXT"));
  EXPECT_FALSE(fs.rename("B:README.TXT", "B:X.TXT"));
}

TEST_F(DosFilesTest, ExistsRemoveRenameReplace) {
  DosFiles fs = files(to_file);
  EXPECT_TRUE(fs.exists("OLD.DIR"));
  EXPECT_TRUE(fs.exists("c:\\old.dir"));
  EXPECT_FALSE(fs.exists("OLD.BAK"));
  EXPECT_FALSE(fs.exists("SUB"));  // a directory is no file

  // DOS 56h: the new name must not exist; both on one drive.
  f.file("c/Taken.bak", "taken");
  EXPECT_FALSE(fs.rename("OLD.DIR", "TAKEN.BAK"));
  EXPECT_EQ(slurp(f.at("c/Old.Dir")), "old");
  EXPECT_EQ(slurp(f.at("c/Taken.bak")), "taken");
  EXPECT_FALSE(fs.rename("OLD.DIR", "D:OLD.BAK"));
  EXPECT_FALSE(fs.rename("NONE.DIR", "NONE.BAK"));
  EXPECT_FALSE(fs.rename("SUB", "SUB2"));
  EXPECT_TRUE(fs.rename("OLD.DIR", "OLD.BAK"));
  EXPECT_EQ(slurp(f.at("c/OLD.BAK")), "old");
  EXPECT_FALSE(std::filesystem::exists(f.at("c/Old.Dir")));

  // replace puts the new file in the old one's place in one step.
  f.file("c/new.tmp", "new");
  EXPECT_TRUE(fs.replace("NEW.TMP", "TAKEN.BAK"));
  EXPECT_EQ(slurp(f.at("c/Taken.bak")), "new");
  EXPECT_FALSE(std::filesystem::exists(f.at("c/new.tmp")));
  f.file("c/n2.tmp", "n2");
  EXPECT_TRUE(fs.replace("N2.TMP", "FRESH.DIR"));
  EXPECT_EQ(slurp(f.at("c/FRESH.DIR")), "n2");
  EXPECT_FALSE(fs.replace("NONE.TMP", "FRESH.DIR"));
  f.file("c/n3.tmp", "n3");
  EXPECT_FALSE(fs.replace("N3.TMP", "SUB"));  // never over a directory
  EXPECT_FALSE(fs.replace("N3.TMP", "D:N3.TMP"));

  EXPECT_TRUE(fs.remove("old.bak"));
  EXPECT_FALSE(std::filesystem::exists(f.at("c/OLD.BAK")));
  EXPECT_FALSE(fs.remove("OLD.BAK"));
  EXPECT_FALSE(fs.remove("SUB"));
  EXPECT_TRUE(std::filesystem::is_directory(f.at("c/Sub")));
}

TEST_F(DosFilesTest, FlushPushesTheDataOut) {
  DosFiles fs = files(to_file);
  std::unique_ptr<Stream> s = fs.open("F.DAT", OpenMode::kWriteBinary);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->write("abc", 3), 3u);
  EXPECT_TRUE(s->flush());
  EXPECT_EQ(slurp(f.at("c/F.DAT")), "abc");  // before the close
  EXPECT_TRUE(s->close());
  std::unique_ptr<Stream> n = fs.open("NUL", OpenMode::kWriteBinary);
  EXPECT_TRUE(n->flush());
}

TEST_F(DosFilesTest, PrinterCommandGetsEachListing) {
  std::string out = f.at("printed.txt");
  DosFiles fs = files({PrinterSink::Kind::kCommand, "cat >> '" + out + "'"});
  EXPECT_TRUE(write(fs, "PRN:", "page 1\n\f", OpenMode::kWriteText));
  // close() waited for the command: the listing is there.
  EXPECT_EQ(slurp(out), "page 1\r\n\f");
  EXPECT_TRUE(write(fs, "PRN", "page 2\n", OpenMode::kWriteText));
  EXPECT_EQ(slurp(out), "page 1\r\n\fpage 2\r\n");
}

TEST_F(DosFilesTest, AFailingPrinterCommandIsAnOutputError) {
  DosFiles fails = files({PrinterSink::Kind::kCommand, "cat >/dev/null; exit 3"});
  EXPECT_FALSE(write(fails, "PRN", "x\n", OpenMode::kWriteText));
  // A command that reads nothing and ends: the writes fail (no SIGPIPE
  // ends the program) and so does the close.
  DosFiles deaf = files({PrinterSink::Kind::kCommand, "exec 0<&-; exit 0"});
  std::unique_ptr<Stream> s = deaf.open("PRN", OpenMode::kWriteBinary);
  ASSERT_TRUE(s);
  std::string block(1 << 16, 'x');
  size_t written = 0;
  for (int i = 0; i < 64; ++i) written += s->write(block.data(), block.size());
  EXPECT_LT(written, 64u * block.size());
  EXPECT_FALSE(s->close());
}

// Every output the program opens looks at the keyboard as it writes: a
// Ctrl-C typed meanwhile sets the break flag there, and the key typed after
// it stays for the next read. Reading looks at nothing.
TEST_F(DosFilesTest, EveryOutputSeesACtrlCTypedWhileItWrites) {
  to_file.target = f.at("prn.txt");
  DosFiles fs = files(to_file);
  volatile std::sig_atomic_t flag = 0;
  breaks.install(&flag);
  const struct {
    const char* name;
    OpenMode mode;
  } outputs[] = {
      {"PRN", OpenMode::kWriteText},
      {"LIST.TXT", OpenMode::kWriteText},
      {"D:\\CAT\\X.DAT", OpenMode::kWriteBinary},
      {"NUL", OpenMode::kWriteText},
      {"CON", OpenMode::kWriteText},
      {"LIST.TXT", OpenMode::kAppendText},
  };
  for (const auto& o : outputs) {
    flag = 0;
    std::unique_ptr<Stream> s = fs.open(o.name, o.mode);
    ASSERT_TRUE(s) << o.name;
    EXPECT_EQ(s->write("a\n", 2), 2u);
    EXPECT_EQ(flag, 0) << o.name;
    console.feed("<break>x");
    EXPECT_EQ(s->write("b\n", 2), 2u);
    EXPECT_EQ(flag, 1) << o.name;
    EXPECT_TRUE(s->close());
    EXPECT_EQ(console.keys_left(), 1u) << o.name;
    EXPECT_EQ(console.read_noecho(), 'x');
  }
  console.feed("<break>");
  flag = 0;
  EXPECT_EQ(read(fs, "LIST.TXT", OpenMode::kReadText), "a\nb\na\nb\n");
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(console.keys_left(), 1u);
}

}  // namespace
}  // namespace disklore
