#pragma once
// The two kinds of screen a test of outside text runs on, and how the bytes
// of the attacks in its fixtures show on each: ESC, BEL and the 8-bit CSI
// (9Bh), which on a UTF-8 screen are their code page 437 characters.

#include <string>

#include "platform/screen_text.h"

namespace disklore::test {

struct ScreenGlyphs {
  ScreenCharset charset;
  const char* name;
  std::string esc, bel, csi;
};

inline const ScreenGlyphs kScreens[] = {
    {ScreenCharset::kUtf8, "UTF-8", "\u2190", "\u2022", "\u00A2"},
    {ScreenCharset::kAscii, "ASCII", "?", "?", "?"},
};

}  // namespace disklore::test
