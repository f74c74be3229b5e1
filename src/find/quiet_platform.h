#pragma once
// A platform with nothing behind it but the files it is given: the find
// reads its configuration through the configuration reader of the G and W
// dialogues, which takes a Context and asks for no key, drive, clock or
// printer. What the reader says goes into the console's transcript, for the
// caller to report.

#include <string>

#include "database/context.h"

namespace disklore {

class QuietConsole : public Console {
 public:
  void write(std::string_view bytes) override { said_.append(bytes); }
  void scroll_window(int, int, int) override {}
  const std::string& said() const { return said_; }
  void clear() { said_.clear(); }

 protected:
  Key next_key() override;  // Enter, every time: nothing waits for a key here

 private:
  std::string said_;
};

class NoDrives : public Drives {
 public:
  std::unique_ptr<DirSearch> find_first(std::string_view, uint8_t) override { return nullptr; }
  std::optional<std::string> read_label(char) override { return std::nullopt; }
  bool create_label(char, std::string_view) override { return false; }
  bool rename_label(char, std::string_view, std::string_view) override { return false; }
  std::optional<FreeSpace> free_space(char) override { return std::nullopt; }
};

class StoppedClock : public Clock {
 public:
  DateTime now() override { return DateTime{}; }
};

class EndingProcess : public Process {
 public:
  [[noreturn]] void exit(int status, std::string_view message) override;
};

class NoBreaks : public BreakControl {
 public:
  void install(volatile std::sig_atomic_t*) override {}
  void restore() override {}
};

struct QuietPlatform {
  explicit QuietPlatform(Files& files)
      : platform{console, drives, files, clock, core, process, breaks} {}
  QuietConsole console;
  NoDrives drives;
  StoppedClock clock;
  CoreMeter core;
  EndingProcess process;
  NoBreaks breaks;
  Platform platform;
};

}  // namespace disklore
