#pragma once
// Turns the bytes a terminal sends into PC keys. A pure state machine: the
// console feeds it every byte it reads and tells it when the short wait
// after the start of a sequence ran out; it never reads or waits itself.
//
// - The sequences of every common terminal at once (see key_table.h), so
//   TERM does not matter; modified keys give the PC's codes for the chord.
// - DEL (7Fh) and BS (08h) are Backspace, 08h; CR is Enter, 0Dh; a NUL byte
//   (Ctrl-@) is the PC's Ctrl-2, character 0 with scan code 03h, so that it
//   reaches the byte reads as 0 and 03h and never swallows the next key.
// - ETX (03h, Ctrl-C) is the Ctrl-Break: the break key, which the console
//   hands to the break flag and never to a read.
// - A lone ESC is the Escape key once the wait has run out with nothing
//   after it. ESC followed by a byte that starts no sequence is Escape and
//   then that key: a quick Esc and letter is far more likely in this
//   program than an Alt chord, which it never uses.
// - ESC [ and ESC O introduce a sequence; bytes are taken for as long as
//   they can continue it (parameters 30h-3Fh, intermediates 20h-2Fh, then a
//   final byte 40h-7Eh), however they are split across reads. A complete
//   sequence the table does not know is the unknown extended key; its bytes
//   never come through as typed characters. A sequence cut short (the wait
//   ran out, or a byte that cannot continue it) is the unknown key as well,
//   except for ESC [ or ESC O alone, which are Escape and that character.
// - Bytes 80h and above pass through as characters; or, when the keys are
//   typed on a UTF-8 terminal (set_typed; never for a pipe or a file),
//   each UTF-8 character is the code page 437 character the PC's keyboard
//   gave for it (e9h, é, is 82h). A character the code page has no form
//   for, and bytes of no valid UTF-8 sequence, are the untypable key,
//   which the console answers with the bell and never gives to a read.
// - Ctrl-S (13h) is a key like others; a console on a terminal takes it out
//   of the keys typed ahead while it writes (find_hold) to hold its output.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/keys.h"

namespace disklore::terminal {

// Not a key: a character typed that the PC's keyboard could not give.
inline constexpr uint8_t kUntypable = 0xFC;

// How bytes of 80h and above are typed.
enum class Typed { kBytes, kUtf8 };

class KeyDecoder {
 public:
  void set_typed(Typed typed) { typed_ = typed; }
  // One byte as read.
  void feed(uint8_t byte);
  // The wait for the rest of a sequence ran out: what is held is complete.
  void expire();
  // True while the start of a sequence is held; the caller then waits only
  // a short time for the next byte before calling expire().
  bool waiting() const { return state_ != State::kGround; }
  // The next decoded key, in order; none when no key is complete.
  std::optional<Key> next();
  // Takes the first break key out of the decoded keys, wherever it stands
  // before `before`; false when there is none. The keys around it keep
  // their order.
  bool take_break(size_t before = SIZE_MAX);
  // How many decoded keys are waiting.
  size_t held() const { return keys_.size(); }
  // The place of the first Ctrl-S among the decoded keys; none when there
  // is none.
  std::optional<size_t> find_hold() const;
  // Takes out the decoded key at `at` (below held()).
  Key take_at(size_t at);

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFn };
  static constexpr size_t kMaxParams = 32;  // longer sequences are still consumed

  void ground(uint8_t byte);
  void finish(Key key);
  void cut_short();
  void take_param(uint8_t byte);
  // A byte of 80h or above from a UTF-8 terminal.
  void utf8_byte(uint8_t byte);
  void utf8_end();

  State state_ = State::kGround;
  std::string params_;   // parameter and intermediate bytes held so far
  size_t sequence_ = 0;  // bytes after the introducer, stored or not
  std::deque<Key> keys_;
  Typed typed_ = Typed::kBytes;
  char32_t utf8_value_ = 0;
  int utf8_left_ = 0;  // continuation bytes still to come
  int utf8_length_ = 0;
};

}  // namespace disklore::terminal
