#pragma once
// A key as the PC keyboard gives it: a character code and a scan code. An
// extended key (function, cursor and editing keys) has character 0, so the
// byte reads of DOS deliver it as 0 followed by its scan code.
//
// Keys have a text notation that parses both ways, for scripts and test
// output: printable characters stand for themselves, everything else is a
// name in angle brackets: "N<ret>D<f5>", "A<space>Y<ret>", "<lt>" for '<'.
// "<resize>" is the window changing its size at that point.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace disklore {

namespace scan {
inline constexpr uint8_t kEsc = 0x01;
inline constexpr uint8_t kCtrlAt = 0x03;  // Ctrl-2 / Ctrl-@: character 0, scan 03h
inline constexpr uint8_t kBackspace = 0x0E;
inline constexpr uint8_t kTab = 0x0F;
inline constexpr uint8_t kEnter = 0x1C;
inline constexpr uint8_t kSpace = 0x39;
inline constexpr uint8_t kF1 = 0x3B;  // F1..F10 are 3Bh..44h
inline constexpr uint8_t kF10 = 0x44;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPgUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPgDn = 0x51;
inline constexpr uint8_t kInsert = 0x52;
inline constexpr uint8_t kDelete = 0x53;
inline constexpr uint8_t kF11 = 0x85;
inline constexpr uint8_t kF12 = 0x86;
// A complete terminal sequence the program does not know: still one
// extended key, never its bytes as typed characters.
inline constexpr uint8_t kUnknown = 0xFF;
// Not a key: Ctrl-Break, which goes to the break flag, never to a read.
inline constexpr uint8_t kBreak = 0xFE;
// Not a key: the window changed its size. Only a screen read
// (Console::read_screen_key) gets it; every other read passes over it.
inline constexpr uint8_t kWindowChanged = 0xFD;
}  // namespace scan

struct Key {
  uint8_t ch = 0;    // character code; 0 for an extended key
  uint8_t scan = 0;  // scan code

  static constexpr Key plain(uint8_t c);
  static constexpr Key extended(uint8_t s) { return Key{0, s}; }
  static constexpr Key brk() { return Key{0, scan::kBreak}; }
  static constexpr Key window_changed() { return Key{0, scan::kWindowChanged}; }
  constexpr bool is_extended() const { return ch == 0; }
  constexpr bool is_break() const { return ch == 0 && scan == scan::kBreak; }
  constexpr bool is_window_change() const { return ch == 0 && scan == scan::kWindowChanged; }
  // The INT 16h value: scan code × 256 + character code.
  constexpr uint16_t bios() const { return static_cast<uint16_t>(scan << 8 | ch); }
  friend constexpr bool operator==(Key, Key) = default;
};

// The INT 16h values of the extended keys the editor and the viewer read.
namespace bios {
inline constexpr uint16_t kPF1 = Key::extended(scan::kF1).bios();
inline constexpr uint16_t kPF2 = Key::extended(scan::kF1 + 1).bios();
inline constexpr uint16_t kPF3 = Key::extended(scan::kF1 + 2).bios();
inline constexpr uint16_t kPF4 = Key::extended(scan::kF1 + 3).bios();
inline constexpr uint16_t kPF5 = Key::extended(scan::kF1 + 4).bios();
inline constexpr uint16_t kPF6 = Key::extended(scan::kF1 + 5).bios();
inline constexpr uint16_t kPF7 = Key::extended(scan::kF1 + 6).bios();
inline constexpr uint16_t kPF8 = Key::extended(scan::kF1 + 7).bios();
inline constexpr uint16_t kPF9 = Key::extended(scan::kF1 + 8).bios();
inline constexpr uint16_t kPF10 = Key::extended(scan::kF10).bios();
inline constexpr uint16_t kInsert = Key::extended(scan::kInsert).bios();
inline constexpr uint16_t kDelete = Key::extended(scan::kDelete).bios();
inline constexpr uint16_t kLeft = Key::extended(scan::kLeft).bios();
inline constexpr uint16_t kRight = Key::extended(scan::kRight).bios();
static_assert(kPF1 == 0x3B00 && kPF10 == 0x4400 && kInsert == 0x5200 && kRight == 0x4D00);
}  // namespace bios

// The scan code a plain character carries. Only the few keys whose scan code
// a caller might look at get one; the program reads the low byte of the rest.
constexpr uint8_t plain_scan(uint8_t c) {
  switch (c) {
    case 0x1B:
      return scan::kEsc;
    case 0x08:
      return scan::kBackspace;
    case 0x09:
      return scan::kTab;
    case 0x0D:
      return scan::kEnter;
    case 0x20:
      return scan::kSpace;
    default:
      return 0;
  }
}
constexpr Key Key::plain(uint8_t c) {
  return Key{c, plain_scan(c)};
}

// Parses the key notation; none when the text is not valid notation.
std::optional<std::vector<Key>> parse_keys(std::string_view text);
// The canonical notation of a sequence of keys; parse_keys gives it back.
std::string format_keys(const std::vector<Key>& keys);

}  // namespace disklore
