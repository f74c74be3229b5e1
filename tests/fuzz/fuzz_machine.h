#pragma once
// A whole platform for the fuzz targets: a console answering every read with
// one key (or refusing to be read), no drives, in-memory files, a still
// clock and a core budget. Anything a run must never do aborts, so the
// fuzzer sees it.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "database/context.h"
#include "support/memory_files.h"

namespace disklore::fuzz {

// Every read gets `key`; with no key, a read aborts.
class OneKeyConsole : public Console {
 public:
  explicit OneKeyConsole(std::optional<Key> key) : key_(key) {}
  void write(std::string_view) override {}
  void scroll_window(int, int, int) override {}

 protected:
  Key next_key() override {
    if (!key_) std::abort();
    return *key_;
  }

 private:
  std::optional<Key> key_;
};

class NoDrives : public Drives {
 public:
  std::unique_ptr<DirSearch> find_first(std::string_view, uint8_t) override { return nullptr; }
  std::optional<std::string> read_label(char) override { return std::nullopt; }
  bool create_label(char, std::string_view) override { return false; }
  bool rename_label(char, std::string_view, std::string_view) override { return false; }
  std::optional<FreeSpace> free_space(char) override { return std::nullopt; }
};

class StillClock : public Clock {
 public:
  DateTime now() override { return DateTime{}; }
};

class AbortProcess : public Process {
 public:
  [[noreturn]] void exit(int, std::string_view) override { std::abort(); }
};

class NoBreaks : public BreakControl {
 public:
  void install(volatile std::sig_atomic_t*) override {}
  void restore() override {}
};

struct Machine {
  Machine(size_t budget, std::optional<Key> key)
      : console(key),
        core(budget),
        platform{console, drives, files, clock, core, process, breaks},
        ctx(platform) {}
  OneKeyConsole console;
  NoDrives drives;
  test::MemoryFiles files;
  StillClock clock;
  CoreMeter core;
  AbortProcess process;
  NoBreaks breaks;
  Platform platform;
  Context ctx;
};

}  // namespace disklore::fuzz
