// Arbitrary bytes as a database file for the G command: the load must never
// crash nor read outside the tables, and must leave a database that keeps
// every invariant. A complete load written out and loaded again gives the
// same bytes. The first byte chooses the limits, the second the core.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/context.h"
#include "storage/getkat.h"
#include "storage/write_database.h"
#include "support/memory_files.h"

namespace {

using namespace disklore;

// Every key is ENTER: the file name is the default, DISKLORE.DIR.
class EnterConsole : public Console {
 public:
  void write(std::string_view) override {}
  void scroll_window(int, int, int) override {}

 protected:
  Key next_key() override { return Key{'\r', 0x1C}; }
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
  explicit Machine(size_t budget)
      : core(budget),
        platform{console, drives, files, clock, core, process, breaks},
        ctx(platform) {}
  EnterConsole console;
  NoDrives drives;
  test::MemoryFiles files;
  StillClock clock;
  CoreMeter core;
  AbortProcess process;
  NoBreaks breaks;
  Platform platform;
  Context ctx;

  // Loads `bytes`; true when the load was complete.
  bool load(const std::string& bytes, uint16_t maxfiles, uint16_t maxdisks, uint16_t maxsubdirs) {
    ctx.settings.maxfiles = maxfiles;
    ctx.settings.maxdisks = maxdisks;
    ctx.settings.maxsubdirs = maxsubdirs;
    if (!create_tables(ctx.db, core, maxfiles, maxdisks, maxsubdirs)) return false;
    files.put("DISKLORE.DIR", bytes);
    ctx.db.modified = true;
    getkat(ctx);
    if (!check_invariants(ctx.db, nullptr)) std::abort();
    return !ctx.db.modified;
  }

  std::string saved() {
    auto out = files.open("SAVED", OpenMode::kWriteBinary);
    if (!write_database(ctx.db, *out)) std::abort();
    out->close();
    return *files.get("SAVED");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint16_t maxfiles = static_cast<uint16_t>(1 + data[0] % 64);
  const uint16_t maxdisks = static_cast<uint16_t>(1 + (data[0] >> 6) * 5);
  const uint16_t maxsubdirs = static_cast<uint16_t>(1 + data[0] % 16);
  const size_t budget = data[1] < 200 ? CoreMeter::kUnlimited : size_t{data[1] - 200u} * 64;
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  Machine first(budget);
  if (!first.load(bytes, maxfiles, maxdisks, maxsubdirs)) return 0;
  const std::string once = first.saved();
  Machine second(CoreMeter::kUnlimited);
  if (!second.load(once, maxfiles, maxdisks, maxsubdirs)) std::abort();
  if (second.saved() != once) std::abort();
  return 0;
}
