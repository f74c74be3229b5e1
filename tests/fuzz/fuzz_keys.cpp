// Arbitrary bytes into the key decoder: it must never crash, never hold on
// to bytes once the wait has run out, and never give more keys than it was
// given bytes. The first byte chooses where the wait runs out.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/host/terminal/key_decoder.h"

using disklore::Key;
using disklore::terminal::KeyDecoder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned every = data[0] % 8;  // 0: the wait runs out only at the end
  KeyDecoder d;
  size_t keys = 0, etx = 0, breaks = 0;
  bool escape_free = true;
  for (size_t i = 1; i < size; ++i) {
    d.feed(data[i]);
    if (data[i] == 0x1B) escape_free = false;
    if (data[i] == 0x03) ++etx;
    if (every != 0 && i % every == 0) d.expire();
    while (auto k = d.next()) {
      ++keys;
      if (k->is_break() && ++breaks > etx) std::abort();     // a break only for Ctrl-C
      if (!k->is_extended() && k->ch == 0x7F) std::abort();  // DEL is Backspace
    }
  }
  d.expire();
  if (d.waiting()) std::abort();
  while (d.next()) ++keys;
  if (keys > size - 1) std::abort();
  // Without ESC every byte is exactly one key.
  if (escape_free && keys != size - 1) std::abort();
  return 0;
}
