#pragma once
// The screen's character set from the user's locale (LC_ALL, LC_CTYPE,
// LANG, as the C library takes them): UTF-8 when its character set is
// UTF-8, plain ASCII otherwise.

#include "platform/screen_text.h"

namespace disklore::terminal {

ScreenCharset screen_charset();

}  // namespace disklore::terminal
