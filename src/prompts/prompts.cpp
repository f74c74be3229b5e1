#include "prompts/prompts.h"

#include <cerrno>
#include <cstdlib>

namespace disklore {

namespace {

void pause_for_key(Context& ctx, const char* text) {
  ctx.con().write(text);
  read_key(ctx.con(), Echo::kNo);
  ctx.con().printf("\r%s", "\x1b[K");
}

}  // namespace

void warn_low_core(Context& ctx) {
  uint16_t left = ctx.core().core_left();
  if (left < kLowCore)
    ctx.con().printf("\x1b[1mWarning, only %u bytes of core left\x1b[0m\n", left);
}

int read_key(Console& con, Echo echo) {
  int b = echo == Echo::kYes ? con.read_echo() : con.read_noecho();
  if (b == 0) con.read_noecho();
  return b;
}

Line getname(Context& ctx, uint16_t size) {
  Console& con = ctx.con();
  Line line = make_owned_sized<std::string>(ctx.core(), size);
  if (!line) {
    con.printf("%cOut of memory in getname\n", kBell);
    return line;
  }
  for (;;) {
    char c = upcase(con.read_noecho());
    if (c == '\r') break;
    // Erase what the caller showed after the prompt (a default, say) as soon
    // as the user types, and again whenever the line is backspaced to empty.
    if (line->empty()) con.write("\x1b[K");
    if (c == '\b') {
      if (!line->empty()) {
        line->pop_back();
        con.write("\b \b");
      }
      continue;
    }
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || line->size() + 1 >= size) {
      // An extended key is refused whole: its scan code would otherwise
      // arrive as a typed character (an arrow key as K or M).
      if (u == 0) con.read_noecho();  // the scan code of the key read above
      con.printf("%c", kBell);
      continue;
    }
    line->push_back(c);
    con.show(std::string_view(&c, 1));  // a letter of 80h and above as the screen shows it
  }
  con.write("\n");
  if (line->empty()) line.reset();
  return line;
}

int32_t getnum(Context& ctx, int32_t def) {
  for (;;) {
    ctx.con().printf(": %-8ld\x1b[8D", static_cast<long>(def));
    Line line = getname(ctx, 10);
    if (!line) return def;
    // As the "%ld" conversion reads it: blanks, a sign, digits; the rest
    // ignored.
    const char* s = line->c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (end != s) return static_cast<int32_t>(v);
    ctx.con().printf("%cMust enter a number (or just hit return for default)", kBell);
  }
}

char getyn(Context& ctx) {
  for (;;) {
    int c = fold_key(read_key(ctx.con(), Echo::kYes));
    if (c == 'Y' || c == 'N') {
      ctx.con().write("\n");
      return static_cast<char>(c);
    }
    ctx.con().write("\nY or N answer required: ");
  }
}

void anykey(Context& ctx) {
  pause_for_key(ctx, "Hit any key for main menu...");
}

void prnready(Context& ctx) {
  pause_for_key(ctx, "Ready printer, hit any key... ");
}

void what(Context& ctx) {
  ctx.con().printf("\n%cWhat?\n", kBell);
}

}  // namespace disklore
