#include "comments/viewfile.h"

#include <deque>

#include "comments/comment_screen.h"
#include "comments/screen_field.h"
#include "indexing/filedirx.h"
#include "lineio/stream_io.h"
#include "platform/keys.h"

namespace disklore {

namespace {

constexpr size_t kWorkBuffer = 80;  // the path, then each line read
constexpr int kWindowTop = 14;      // rows 15..23, counted from 0
constexpr int kWindowBottom = 22;
constexpr int kPageLines = 9;

// A failure message on row 24, then any key back to the screen. Bold stays
// on: the screen's key help, drawn next, switches it off.
void fail_and_wait(Console& con, const std::string& message) {
  con.write("\x1b[24;1H\x1b[1m" + message + "\x1b[K");
  con.read_noecho();
}

constexpr const char* kMorePrompt =
    "\x1b[24;21H\x1b[1mPF10 to return, any other to continue\x1b[0m\x1b[K";
constexpr const char* kEndPrompt = "\x1b[24;21H\x1b[1mPF10 to return\x1b[0m\x1b[K";

// The window as it stands: the lines it shows, oldest first, and the
// prompt below it, so that it can be drawn again after the window's size
// changed.
struct Page {
  Console& con;
  const std::function<void()>& draw_above;
  std::deque<std::string> lines;
  const char* prompt = kMorePrompt;

  // A line in at the bottom, the others one row up.
  void add(const std::string& line) {
    con.scroll_window(kWindowTop, kWindowBottom, 1);
    con.write("\x1b[23;1H" + line);
    lines.push_back(line);
    if (lines.size() > static_cast<size_t>(kPageLines)) lines.pop_front();
  }

  void redraw() {
    wait_until_it_fits(con);
    if (draw_above) draw_above();
    con.write(prompt);
    con.scroll_window(kWindowTop, kWindowBottom, 0);
    int row = kWindowBottom + 2 - static_cast<int>(lines.size());
    for (const std::string& line : lines) con.write("\x1b[" + std::to_string(row++) + ";1H" + line);
  }

  // The next key that is no change of the window's size, the page drawn
  // again at each change.
  uint16_t key() {
    for (;;) {
      const uint16_t k = con.read_screen_key();
      if (k != Console::kWindowChange) return k;
      redraw();
    }
  }
};

// Pages through the open file. Returns when PF10 ends a pause; false when
// the file ran out first.
bool page_through(Page& page, Stream& file) {
  Reader in(file);
  std::string line;
  int count = 0;
  for (;;) {
    bool ended = !getln(in, kWorkBuffer, &line);
    // A last line with no line end is still part of the file: it is shown
    // before the end rather than left out.
    if (ended && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    page.add(view_line(line));
    if (ended) return false;
    if (++count >= kPageLines) {
      count = 0;
      if (page.key() == bios::kPF10) return true;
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

void viewfile(Context& ctx, uint16_t file, const std::function<void()>& draw_above) {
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
  // The work buffer, counted against the core budget while the viewer runs.
  CoreReservation buffer(ctx.core(), kWorkBuffer);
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
  con.write(kMorePrompt);
  con.scroll_window(kWindowTop, kWindowBottom, 0);
  Page page{con, draw_above, {}};
  const bool returned = page_through(page, *stream);
  stream->close();
  if (returned) return;
  page.prompt = kEndPrompt;
  con.write(kEndPrompt);
  while (page.key() != bios::kPF10) {
  }
}

}  // namespace disklore
