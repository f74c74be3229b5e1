#include "comments/addcom.h"

#include <string>

#include "comments/comment_screen.h"
#include "comments/edit_field.h"
#include "comments/viewfile.h"
#include "platform/keys.h"
#include "reports/selection.h"

namespace disklore {

namespace {

constexpr char kBackspace = 8;
constexpr char kEnter = 13;
constexpr char kEscape = 27;

// The working storage of one run: the two copy buffers, the two edit fields
// and the blank line, each of 64 characters and a terminator, counted
// against the core budget while the screen runs.
constexpr size_t kBufferSize = kFieldSize + 1;
constexpr size_t kBuffers = 5;

struct Run {
  Context& ctx;
  std::string cbcomment, cbcategory;
  int direction = 1;
};

// The editing of the file shown: the two fields, the active one, the
// insert flag.
struct Editing {
  explicit Editing(ScreenCharset cs) : comment{12, cs}, category{13, cs} {}
  EditField comment;
  EditField category;
  EditField* active = &comment;
  TypeMode mode = TypeMode::kOvertype;
};

enum class Next { kStay, kAdvance, kLeave };

bool has_text(const std::string& s) {
  return s.find_first_not_of(' ') != std::string::npos;
}

// PF5's store of one field: a text with something besides blanks becomes
// the file's (fatal when core runs out, as the program cannot go on without
// it) and the copy buffer's.
void store(Context& ctx, const std::string& typed, Text& target, std::string& copy) {
  if (!has_text(typed)) return;
  Text t = make_text(ctx.core(), typed);
  if (!t) fatal_alloc(ctx);
  target = std::move(t);
  copy = typed;
}

std::string copy_from(const Text& own, const std::string& buffer) {
  return own ? own->str() : buffer;
}

// PF6, PF7: the text released at once, its row erased.
std::string erase_text(Text& text, int row, const EditField& active) {
  if (!text) return {};
  text.reset();
  return cursor_to(row, kFieldColumn) + "\x1b[K" + cursor_to(active);
}

// A key that is no extended key of the table: by its character code.
std::string on_character(Editing& e, char c) {
  switch (c) {
    case 0:
    case kEscape:
      return std::string(1, kBell);
    case kBackspace:
      return field_backspace(*e.active);
    case kEnter:
      e.active = e.active == &e.comment ? &e.category : &e.comment;
      e.active->pos = e.active->text.size();
      return cursor_to(*e.active);
    default:
      return field_type(*e.active, c, e.mode);
  }
}

enum class Help { kShown, kLeftToViewer };

// The screen drawn whole again, as the window's size changed: the fixed
// texts, the key help (or rows 15 to 24 left to the viewer, which draws
// its own), the file's values, the direction and both edit fields as they
// stand, and the cursor back in the active field.
void draw_screen(Run& run, const Editing& e, uint16_t file, Help help) {
  Console& con = run.ctx.con();
  draw_fixed_texts(con);
  if (help == Help::kShown) pfhelp(con);
  std::string out = file_values(run.ctx, file, run.cbcomment, run.cbcategory);
  if (run.direction < 0) out += direction_word(run.direction) + "\x1b[1m";
  out += cursor_to(e.category.row, kFieldColumn) + screen_text(e.category.text, con.charset());
  out += cursor_to(e.comment.row, kFieldColumn) + screen_text(e.comment.text, con.charset());
  if (help == Help::kShown) out += cursor_to(*e.active);
  con.write(out);
}

Next on_key(Run& run, Editing& e, uint16_t file, uint16_t k, std::string& out) {
  FileRec& f = run.ctx.db.file(file);
  switch (k) {
    case bios::kPF1:
      e.active = &e.comment;
      out = field_fill(e.comment, copy_from(f.comment, run.cbcomment));
      return Next::kStay;
    case bios::kPF2:
      e.active = &e.category;
      out = field_fill(e.category, copy_from(f.category, run.cbcategory));
      return Next::kStay;
    case bios::kPF3:
      out = field_fill(e.category, copy_from(f.category, run.cbcategory));
      out += field_fill(e.comment, copy_from(f.comment, run.cbcomment));
      e.active = &e.comment;
      return Next::kStay;
    case bios::kPF4:
      return Next::kAdvance;
    case bios::kPF5:
      store(run.ctx, e.comment.text, f.comment, run.cbcomment);
      store(run.ctx, e.category.text, f.category, run.cbcategory);
      run.ctx.db.modified = true;
      return Next::kAdvance;
    case bios::kPF6:
      out = erase_text(f.comment, 9, *e.active);
      return Next::kStay;
    case bios::kPF7:
      out = erase_text(f.category, 10, *e.active);
      return Next::kStay;
    case bios::kPF8:
      run.direction = -run.direction;
      out = direction_word(run.direction) + cursor_to(*e.active) + "\x1b[1m";
      return Next::kStay;
    case bios::kPF9:
      viewfile(run.ctx, file, [&] { draw_screen(run, e, file, Help::kLeftToViewer); });
      pfhelp(run.ctx.con());
      out = "\x1b[1m" + cursor_to(*e.active);
      return Next::kStay;
    case bios::kPF10:
      return Next::kLeave;
    case bios::kInsert:
      e.mode = e.mode == TypeMode::kInsert ? TypeMode::kOvertype : TypeMode::kInsert;
      return Next::kStay;
    case bios::kDelete:
      out = field_delete(*e.active);
      return Next::kStay;
    case bios::kLeft:
      out = field_left(*e.active);
      return Next::kStay;
    case bios::kRight:
      out = field_right(*e.active);
      return Next::kStay;
    default:
      // The whole character code: a code page 437 letter (82h, é) is kept
      // as typed, as every prompt keeps it, so that a selection finds it.
      out = on_character(e, static_cast<char>(k & 0xFF));
      return Next::kStay;
  }
}

// Shows one file and takes keys until one moves on or leaves.
Next edit_file(Run& run, uint16_t file) {
  run.ctx.db.modified = true;  // showing a file counts as a change
  show_file(run.ctx, file, run.cbcomment, run.cbcategory);
  Editing e(run.ctx.con().charset());
  std::string out;
  for (;;) {
    out.clear();
    const uint16_t k = run.ctx.con().read_screen_key();
    if (k == Console::kWindowChange) {
      wait_until_it_fits(run.ctx.con());
      draw_screen(run, e, file, Help::kShown);
      continue;
    }
    const Next next = on_key(run, e, file, k, out);
    if (!out.empty()) run.ctx.con().write(out);
    if (next != Next::kStay) return next;
  }
}

// Walks fileorder from position 0 in the run's direction, showing each
// selected file, until the position runs off either end or PF10 comes.
void walk(Run& run, const SelCrit& sel, FileStamp& stamp) {
  const Database& db = run.ctx.db;
  int pos = 0;
  while (pos >= 0 && pos < db.nf) {
    const uint16_t file = db.fileorder[static_cast<size_t>(pos)];
    if (skipfile(db, run.ctx.settings, sel, file, stamp) == Verdict::kSelected &&
        edit_file(run, file) == Next::kLeave)
      return;
    pos += run.direction;
  }
  run.ctx.con().write("\x1b[24;1HNo more files match specification, returning to main menu\n");
}

}  // namespace

void addcom(Context& ctx, Reports& reports) {
  Console& con = ctx.con();
  if (!screen_fits(con)) return;
  if (getsel(ctx, reports.selcrit) == Proceed::kStop) return;
  draw_fixed_texts(con);
  pfhelp(con);
  {
    CoreReservation buffers(ctx.core(), kBufferSize * kBuffers);
    if (buffers.held()) {
      Run run{ctx, {}, {}, 1};
      walk(run, reports.selcrit, reports.filestamp);
    } else {
      con.printf("%c\x1b[24;1HOut of memory in addcom\n", kBell);
    }
  }
  con.write("\x1b[0m\x1b[24;1H\n\x1b[K");
}

}  // namespace disklore
