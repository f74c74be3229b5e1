#pragma once
// A whole platform of test doubles: scripted keys, a fixed clock, a core
// budget, and drives and files given by the test (empty ones by default).

#include <memory>
#include <string>

#include "database/context.h"
#include "support/scripted_console.h"

namespace disklore::test {

class FixedClock : public Clock {
 public:
  DateTime time{2026, 12, 22, 10, 30, 0};
  DateTime now() override { return time; }
};

// Drives with no disk in any of them.
class EmptyDrives : public Drives {
 public:
  std::unique_ptr<DirSearch> find_first(std::string_view, uint8_t) override;
  std::optional<std::string> read_label(char) override { return std::nullopt; }
  bool create_label(char, std::string_view) override { return false; }
  bool rename_label(char, std::string_view, std::string_view) override { return false; }
  std::optional<FreeSpace> free_space(char) override { return std::nullopt; }
};

// Files where nothing exists and nothing can be opened.
class NoFiles : public Files {
 public:
  std::unique_ptr<Stream> open(std::string_view, OpenMode) override { return nullptr; }
  Created create_new(std::string_view) override { return {}; }
  bool exists(std::string_view) override { return false; }
  bool remove(std::string_view) override { return false; }
  bool rename(std::string_view, std::string_view) override { return false; }
  bool replace(std::string_view, std::string_view) override { return false; }
};

struct TestPlatform {
  explicit TestPlatform(std::string_view keys = "", Drives* drives = nullptr,
                        Files* files = nullptr)
      : console(breaks, keys),
        platform{console,
                 drives ? *drives : empty_drives,
                 files ? *files : no_files,
                 clock,
                 core,
                 process,
                 breaks},
        ctx(platform) {}

  FakeBreak breaks;
  ScriptedConsole console;
  EmptyDrives empty_drives;
  NoFiles no_files;
  FixedClock clock;
  CoreMeter core;
  FakeProcess process;
  Platform platform;
  Context ctx;

  const std::string& out() const { return console.output(); }
  // Creates the default tables with "Root", as the start-up leaves them.
  void make_tables(uint16_t maxfiles = 3000, uint16_t maxdisks = 300, uint16_t maxsubdirs = 600);
};

}  // namespace disklore::test
