#pragma once
// The state of one walk of a disk: the subdirectory whose files are being
// recorded, and whether the walk stopped short anywhere (a limit reached,
// core run out, a directory out of reach), so that the disk was not read
// in full.

#include <cstdint>

#include "database/context.h"

namespace disklore {

struct Scan {
  explicit Scan(Context& c) : ctx(c) {}
  Context& ctx;
  uint16_t cursubdir = 0;
  bool cut = false;
};

}  // namespace disklore
