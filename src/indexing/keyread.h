#pragma once
// One-key answers read through DOS. An extended key comes as 0 and then its
// scan code; the scan code is taken too, so that it never reaches the next
// prompt or the menu as a typed character (the down arrow as a P).

#include "platform/console.h"

namespace disklore {

enum class Echo { kNo, kYes };

// The key's byte as DOS 08h (no echo) or 01h (echo) gives it; 0 for an
// extended key, whose scan code is read and dropped.
int read_key(Console& con, Echo echo);

}  // namespace disklore
