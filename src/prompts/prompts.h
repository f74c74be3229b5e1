#pragma once
// The console prompts every dialogue asks its questions through. The caller
// prints its own question first.

#include <cstdint>

#include "database/context.h"
#include "platform/dos_chars.h"

namespace disklore {

// The bell, which most error messages begin with, passed to a leading "%c".
inline constexpr int kBell = 7;

// Below this many bytes of core left, the menu, the add-disks command and the
// add-comments screen warn.
inline constexpr uint16_t kLowCore = 4096;

// A one-key answer or menu key folded as the program folds them: bit 5
// cleared, so that a lower-case letter becomes its capital.
constexpr int fold_key(int key) {
  return key & ~0x20;
}

// "Warning, only %u bytes of core left" in bold, when fewer than kLowCore
// bytes are left.
void warn_low_core(Context& ctx);

enum class Echo { kNo, kYes };

// One key as DOS 08h (no echo) or 01h (echo) gives it: 0 for a function or
// cursor key, whose scan code is taken too, so that it never reaches the
// next prompt or the menu as a typed key (the down arrow as P, Shift-F6 as
// Y).
int read_key(Console& con, Echo echo);

// A line typed at the keyboard, upper-cased, at most size - 1 characters;
// none for an empty line or when core runs out ("Out of memory in getname").
// The text costs `size` bytes of core until the caller releases it.
Line getname(Context& ctx, uint16_t size);

// A number, showing `def` as the default that ENTER alone takes.
int32_t getnum(Context& ctx, int32_t def);

// 'Y' or 'N', insisting on one of them.
char getyn(Context& ctx);

// "Hit any key for main menu..." and one key.
void anykey(Context& ctx);

// "Ready printer, hit any key... " and one key.
void prnready(Context& ctx);

// The reply to a key that is no command.
void what(Context& ctx);

}  // namespace disklore
