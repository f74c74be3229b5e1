// Arbitrary bytes as a database file for the G command: the load must never
// crash nor read outside the tables, and must leave a database that keeps
// every invariant. A complete load written out and loaded again gives the
// same bytes. The first byte chooses the limits, the second the core.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/context.h"
#include "fuzz_machine.h"
#include "storage/getkat.h"
#include "storage/write_database.h"

namespace {

using namespace disklore;

// Loads and saves on the fuzz machine; every read answers ENTER, so the
// file name is the default, DISKLORE.DIR.
struct Loader : fuzz::Machine {
  explicit Loader(size_t budget) : Machine(budget, Key{'\r', 0x1C}) {}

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

  Loader first(budget);
  if (!first.load(bytes, maxfiles, maxdisks, maxsubdirs)) return 0;
  const std::string once = first.saved();
  Loader second(CoreMeter::kUnlimited);
  if (!second.load(once, maxfiles, maxdisks, maxsubdirs)) std::abort();
  if (second.saved() != once) std::abort();
  return 0;
}
