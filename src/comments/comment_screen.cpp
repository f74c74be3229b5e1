#include "comments/comment_screen.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "comments/edit_field.h"
#include "comments/screen_field.h"

namespace disklore {

namespace {

struct HelpLine {
  const char* left;
  const char* right;
};

constexpr std::array<HelpLine, 7> kHelp{{
    {"PF1 - copy comment", "PF6 - delete comment"},
    {"PF2 - copy category", "PF7 - delete category"},
    {"PF3 - copy both", "PF8 - change search direction"},
    {"PF4 - skip to next", "PF9 - view file"},
    {"PF5 - add comment and advance", "PF10 - return to main menu"},
    {"ENTER - comment/category toggle", "INSERT - insert/overtype toggle"},
    {"BS - delete character left", "DEL - delete character at cursor"},
}};

// A value of the file, or the row erased when it has none.
std::string text_row(int row, const Text& text, ScreenCharset cs) {
  std::string out = cursor_to(row, kFieldColumn);
  out += text ? screen_field(*text, kFieldSize, cs) : std::string("\x1b[K");
  return out;
}

}  // namespace

void pfhelp(Console& con) {
  std::string out = "\x1b[0m\x1b[15;1H\x1b[K\n\x1b[K\n";
  for (const HelpLine& h : kHelp) {
    out += screen_field(h.left, 40, con.charset());
    out += h.right;
    out += "\x1b[K\n";
  }
  out += "\x1b[K";
  con.write(out);
}

void draw_fixed_texts(Console& con) {
  con.write(
      "\x1b[H\x1b[2J"
      "\x1b[1;15HAdd comments menu\n"
      "\nDisk id:             Subdirectory:\nFile name:                     Searching forward\n"
      "\nCopy buffer:\n\n\nCurrent file:\n\n\nNew comment:\n   category:");
}

std::string file_values(Context& ctx, uint16_t file, const std::string& cbcomment,
                        const std::string& cbcategory) {
  const Database& db = ctx.db;
  const FileRec& f = db.file(file);
  const Text& path = db.dirnames[f.subdir];
  const ScreenCharset cs = ctx.con().charset();
  // A path longer than its 44 columns is cut there rather than run into the
  // next row.
  std::string out = "\x1b[1m\x1b[3;10H" + screen_field(db.disk(f.disk).name_sv(), 11, cs);
  out += "\x1b[3;36H" + screen_field(path ? std::string_view(*path) : std::string_view(), 44, cs);
  out += "\x1b[4;12H" + screen_text(f.name_sv(), cs) + "." + screen_field(f.ext_sv(), 11, cs);
  out += "\x1b[6;14H" + screen_field(cbcomment, kFieldSize, cs);
  out += "\x1b[7;14H" + screen_field(cbcategory, kFieldSize, cs);
  out += text_row(9, f.comment, cs);
  out += text_row(10, f.category, cs);
  const uint16_t left = ctx.core().core_left();
  if (left < kLowCore) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "\x1b[15;20HWarning, only %u bytes of core left   ", left);
    out += buf;
  } else {
    out += "\x1b[15;20H\x1b[K";
  }
  return out;
}

void show_file(Context& ctx, uint16_t file, const std::string& cbcomment,
               const std::string& cbcategory) {
  ctx.con().write(file_values(ctx, file, cbcomment, cbcategory) +
                  "\x1b[13;14H\x1b[K\x1b[12;14H\x1b[K");
}

std::string direction_word(int direction) {
  return direction > 0 ? "\x1b[0m\x1b[4;42Hforward " : "\x1b[0m\x1b[4;42Hbackward";
}

namespace {

constexpr const char* kTooSmall =
    "The comment editor needs a screen of 80 columns and 24 rows; this one has %d by %d";

// The screen's size when it is too small for the editor; none when it fits
// or cannot be told.
std::optional<ScreenSize> too_small(Console& con) {
  std::optional<ScreenSize> size = con.screen_size();
  if (!size || (size->cols >= 80 && size->rows >= 24)) return std::nullopt;
  return size;
}

}  // namespace

bool screen_fits(Console& con) {
  std::optional<ScreenSize> size = too_small(con);
  if (!size) return true;
  // The message waits to be read: the menu after it would scroll it off a
  // small window at once. It is said again only when the size it tells
  // changes.
  con.printf("\n%c", kBell);
  std::optional<ScreenSize> told;
  for (;;) {
    if (!told || told->cols != size->cols || told->rows != size->rows) {
      if (told) con.write("\n");
      con.printf(kTooSmall, size->cols, size->rows);
      con.write("\nEnlarge the window, or hit any key for the main menu..");
      told = size;
    }
    const bool changed = con.read_screen_key() == Console::kWindowChange;
    if (changed) size = too_small(con);
    if (!changed || !size) {
      con.write("\n");
      return changed;
    }
  }
}

void wait_until_it_fits(Console& con) {
  while (std::optional<ScreenSize> size = too_small(con)) {
    con.write("\x1b[0m\x1b[H\x1b[2J");
    con.printf(kTooSmall, size->cols, size->rows);
    if (!con.wait_window_change()) return;
  }
}

}  // namespace disklore
