#include "comments/viewfile.h"

#include "comments/screen_field.h"
#include "indexing/filedirx.h"
#include "lineio/stream_io.h"

namespace disklore {

namespace {

constexpr size_t kWorkBuffer = 80;  // the path, then each line read
constexpr int kWindowTop = 14;      // rows 15..23, counted from 0
constexpr int kWindowBottom = 22;
constexpr int kPageLines = 9;
constexpr uint16_t kPF10 = 0x4400;

// A failure message on row 24, then any key back to the screen. Bold stays
// on: the screen's key help, drawn next, switches it off.
void fail_and_wait(Console& con, const std::string& message) {
  con.write("\x1b[24;1H\x1b[1m" + message + "\x1b[K");
  con.read_noecho();
}

void wait_for_pf10(Console& con) {
  while (con.read_bios() != kPF10) {
  }
}

// The work buffer, counted against the core budget while the viewer runs.
class WorkBuffer {
 public:
  explicit WorkBuffer(CoreMeter& core) : core_(core), held_(core.take(kWorkBuffer)) {}
  ~WorkBuffer() {
    if (held_) core_.give(kWorkBuffer);
  }
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  bool held() const { return held_; }

 private:
  CoreMeter& core_;
  bool held_;
};

// Pages through the open file. Returns when PF10 ends a pause; false when
// the file ran out first.
bool page_through(Console& con, Stream& file) {
  Reader in(file);
  std::string line;
  int count = 0;
  for (;;) {
    bool ended = !getln(in, kWorkBuffer, &line);
    // A last line with no line end is still part of the file: it is shown
    // before the end rather than left out.
    if (ended && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    con.scroll_window(kWindowTop, kWindowBottom, 1);
    con.write("\x1b[23;1H" + view_line(line));
    if (ended) return false;
    if (++count >= kPageLines) {
      count = 0;
      if (con.read_bios() == kPF10) return true;
    }
  }
}

}  // namespace

std::string view_path(const Context& ctx, uint16_t file) {
  const Database& db = ctx.db;
  const FileRec& f = db.file(file);
  std::string path = ctx.settings.idxdrive;
  if (f.subdir != 0 && db.dirnames[f.subdir]) {
    path.resize(path.size() < 2 ? path.size() : 2);
    path += *db.dirnames[f.subdir];
    path += '\\';
  }
  path += f.name_sv();
  path += '.';
  path += f.ext_sv();
  return path;
}

std::string view_line(std::string_view line) {
  std::string out(line.size(), ' ');
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] != '\t') out[i] = screen_char(static_cast<unsigned char>(line[i]));
  return out;
}

void viewfile(Context& ctx, uint16_t file) {
  Console& con = ctx.con();
  const std::string path = view_path(ctx, file);
  const std::string_view disk = ctx.db.disk(ctx.db.file(file).disk).name11();
  // A swap list may hold the disk the file was catalogued from: the
  // drive puts it in by itself (the first of the list with the disk's
  // label that holds the file).
  bool inserted = false;
  {
    Line label = FILEDIRX_label(ctx, ctx.settings.idxpattern);
    // A diskette without a label passes: the file is looked for on it.
    if (label && *label != disk) {
      inserted = ctx.platform.drives.insert_disk_holding(path, disk);
      if (!inserted) {
        fail_and_wait(con, "Wrong disk, label is " + con.shown(*label) + "   Hit any key..");
        return;
      }
    }
  }
  WorkBuffer buffer(ctx.core());
  if (!buffer.held()) {
    fail_and_wait(con, "Out of memory, hit any key..");
    return;
  }
  std::unique_ptr<Stream> stream = ctx.platform.files.open(path, OpenMode::kReadText);
  // Disks of one label may be many: the one in the drive may lack the file
  // that another of the list holds.
  if (!stream && !inserted && ctx.platform.drives.insert_disk_holding(path, disk))
    stream = ctx.platform.files.open(path, OpenMode::kReadText);
  if (!stream) {
    fail_and_wait(con, "File " + con.shown(path) + " not found, hit any key..");
    return;
  }
  con.write("\x1b[24;21H\x1b[1mPF10 to return, any other to continue\x1b[0m\x1b[K");
  con.scroll_window(kWindowTop, kWindowBottom, 0);
  const bool returned = page_through(con, *stream);
  stream->close();
  if (returned) return;
  con.write("\x1b[24;21H\x1b[1mPF10 to return\x1b[0m\x1b[K");
  wait_for_pf10(con);
}

}  // namespace disklore
