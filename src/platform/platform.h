#pragma once
// The platform the program runs on: every service it calls below DOS level.
// main() picks the real one; tests pass scripted and in-memory ones.

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/core_meter.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/process.h"

namespace disklore {

struct Platform {
  Console& console;
  Drives& drives;
  Files& files;
  Clock& clock;
  CoreMeter& core;
  Process& process;
  BreakControl& breaks;
};

}  // namespace disklore
