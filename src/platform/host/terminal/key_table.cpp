#include "platform/host/terminal/key_table.h"

#include <array>
#include <cstdint>

namespace disklore::terminal {

namespace {

constexpr Key kUnknownKey = Key::extended(scan::kUnknown);

// One key in its four PC forms.
struct Forms {
  uint8_t plain, shift, ctrl, alt;
};

constexpr std::array kForms{
    Forms{0x3B, 0x54, 0x5E, 0x68},  // F1
    Forms{0x3C, 0x55, 0x5F, 0x69},
    Forms{0x3D, 0x56, 0x60, 0x6A},
    Forms{0x3E, 0x57, 0x61, 0x6B},
    Forms{0x3F, 0x58, 0x62, 0x6C},
    Forms{0x40, 0x59, 0x63, 0x6D},
    Forms{0x41, 0x5A, 0x64, 0x6E},
    Forms{0x42, 0x5B, 0x65, 0x6F},
    Forms{0x43, 0x5C, 0x66, 0x70},
    Forms{0x44, 0x5D, 0x67, 0x71},  // F10
    Forms{scan::kF11, 0x87, 0x89, 0x8B},
    Forms{scan::kF12, 0x88, 0x8A, 0x8C},
    Forms{scan::kHome, scan::kHome, 0x77, 0x97},
    Forms{scan::kUp, scan::kUp, 0x8D, 0x98},
    Forms{scan::kPgUp, scan::kPgUp, 0x84, 0x99},
    Forms{scan::kLeft, scan::kLeft, 0x73, 0x9B},
    Forms{scan::kRight, scan::kRight, 0x74, 0x9D},
    Forms{scan::kEnd, scan::kEnd, 0x75, 0x9F},
    Forms{scan::kDown, scan::kDown, 0x91, 0xA0},
    Forms{scan::kPgDn, scan::kPgDn, 0x76, 0xA1},
    Forms{scan::kInsert, scan::kInsert, 0x92, 0xA2},
    Forms{scan::kDelete, scan::kDelete, 0x93, 0xA3},
};

struct Mods {
  bool shift = false, ctrl = false, alt = false;
};

// The xterm modifier parameter: 1 + a bit mask of Shift 1, Alt 2, Ctrl 4,
// Meta 8 (Meta counts as Alt).
Mods xterm_mods(int m) {
  int bits = m > 1 ? m - 1 : 0;
  return Mods{(bits & 1) != 0, (bits & 4) != 0, (bits & (2 | 8)) != 0};
}

Key with_mods(uint8_t plain, Mods mods) {
  for (const Forms& f : kForms) {
    if (f.plain != plain) continue;
    if (mods.alt) return Key::extended(f.alt);
    if (mods.ctrl) return Key::extended(f.ctrl);
    if (mods.shift) return Key::extended(f.shift);
    return Key::extended(f.plain);
  }
  return Key::extended(plain);
}

// Numeric parameters "n;m": at most two, decimal digits only; an empty
// parameter counts as 1, as terminals mean it.
struct Params {
  int p[2] = {1, 1};
  int count = 0;
  bool ok = true;
};

Params parse_params(std::string_view s) {
  Params r;
  if (s.empty()) return r;
  r.count = 1;
  bool digits = false;
  int value = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > 9999) value = 9999;
      digits = true;
    } else if (c == ';' && r.count < 2) {
      r.p[0] = digits ? value : 1;
      r.count = 2;
      value = 0;
      digits = false;
    } else {
      r.ok = false;
      return r;
    }
  }
  r.p[r.count - 1] = digits ? value : 1;
  return r;
}

// ESC [ n ~: the editing keys and the function keys by number.
uint8_t tilde_key(int n) {
  switch (n) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kInsert;
    case 3:
      return scan::kDelete;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPgUp;
    case 6:
      return scan::kPgDn;
    case 23:
      return scan::kF11;
    case 24:
      return scan::kF12;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return static_cast<uint8_t>(scan::kF1 + n - 11);
  if (n >= 17 && n <= 21) return static_cast<uint8_t>(scan::kF1 + 5 + n - 17);
  return 0;
}

// The final letters shared by ESC [ 1;m X and ESC O X.
uint8_t letter_key(char c) {
  switch (c) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<uint8_t>(scan::kF1 + (c - 'P'));
    default:
      return 0;
  }
}

// rxvt's shifted (ESC [ a..d) and controlled (ESC O a..d) arrows.
uint8_t rxvt_arrow(char c) {
  return c >= 'a' && c <= 'd' ? letter_key(static_cast<char>(c - 'a' + 'A')) : 0;
}

// vt100 F5..F10 and the application keypad, both after ESC O.
Key ss3_only(char c) {
  switch (c) {
    case 't':
      return Key::extended(0x3F);
    case 'u':
      return Key::extended(0x40);
    case 'v':
      return Key::extended(0x41);
    case 'l':
      return Key::extended(0x42);
    case 'w':
      return Key::extended(0x43);
    case 'x':
      return Key::extended(0x44);
    case 'M':
      return Key::plain(0x0D);
    case 'j':
      return Key::plain('*');
    case 'k':
      return Key::plain('+');
    case 'm':
      return Key::plain('-');
    case 'n':
      return Key::plain('.');
    case 'o':
      return Key::plain('/');
    case 'X':
      return Key::plain('=');
    default:
      break;
  }
  if (c >= 'p' && c <= 'y') return Key::plain(static_cast<uint8_t>('0' + (c - 'p')));
  return kUnknownKey;
}

}  // namespace

Key csi_key(std::string_view params, char final_byte) {
  Params p = parse_params(params);
  if (!p.ok) return kUnknownKey;
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    uint8_t k = p.count >= 1 ? tilde_key(p.p[0]) : 0;
    if (k == 0) return kUnknownKey;
    if (final_byte == '~') return with_mods(k, xterm_mods(p.count == 2 ? p.p[1] : 1));
    if (p.count != 1) return kUnknownKey;
    Mods rxvt{final_byte == '$' || final_byte == '@', final_byte != '$', false};
    return with_mods(k, rxvt);
  }
  if (final_byte == 'Z' && p.count == 0) return Key::extended(scan::kTab);  // Shift-Tab
  if (uint8_t k = rxvt_arrow(final_byte); k != 0 && p.count == 0) return Key::extended(k);
  uint8_t k = letter_key(final_byte);
  if (k == 0 || p.p[0] != 1) return kUnknownKey;
  return with_mods(k, xterm_mods(p.count == 2 ? p.p[1] : 1));
}

Key ss3_key(std::string_view params, char final_byte) {
  Params p = parse_params(params);
  if (!p.ok || (p.count == 2 && p.p[0] != 1)) return kUnknownKey;
  // Old xterms put the modifier alone: ESC O 5 P.
  Mods mods = xterm_mods(p.count == 0 ? 1 : p.p[p.count - 1]);
  if (uint8_t k = letter_key(final_byte)) return with_mods(k, mods);
  if (uint8_t k = rxvt_arrow(final_byte)) return with_mods(k, Mods{false, true, false});
  Key k = ss3_only(final_byte);
  if (k.is_extended() && k != kUnknownKey) return with_mods(k.scan, mods);
  return k;
}

Key linux_fn_key(char final_byte) {
  if (final_byte >= 'A' && final_byte <= 'E')
    return Key::extended(static_cast<uint8_t>(scan::kF1 + (final_byte - 'A')));
  return kUnknownKey;
}

}  // namespace disklore::terminal
