// Arbitrary bytes as a configuration file: reading it must never crash and
// must leave settings the program can use (limits 1 to 16379, at most ten
// exceptions of the pattern sizes, a drive to read from). What is read,
// written out and read again comes back the same. The first byte chooses
// the core.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/context.h"
#include "fuzz_machine.h"
#include "storage/config_file.h"

namespace {

using namespace disklore;

void check_usable(const Settings& s) {
  for (uint16_t limit : {s.maxfiles, s.maxdisks, s.maxsubdirs})
    if (limit < 1 || limit > kLimitMax) std::abort();
  if (s.exceptions.size() > kMaxExceptions) std::abort();
  for (const ExceptionEntry& e : s.exceptions)
    if (e.name.size() > 8 || e.ext.size() > 3) std::abort();
  if (s.idxdrive.empty() || s.idxdrive.size() > 3) std::abort();
  if (s.idxpattern.empty() || s.idxpattern.size() > 6) std::abort();
  if (s.prwidth == 0xFFFF || s.prlines == 0xFFFF || s.expert == 0xFFFF) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t budget = data[0] < 128 ? CoreMeter::kUnlimited : size_t{data[0] - 128u};
  fuzz::Machine m(budget, std::nullopt);  // reading a configuration asks nothing
  m.files.put("DISKLORE.CNF", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  getconf(m.ctx, "DISKLORE.CNF");
  check_usable(m.ctx.settings);

  putconf(m.ctx, "AGAIN.CNF");
  fuzz::Machine again(CoreMeter::kUnlimited, std::nullopt);
  again.files.put("AGAIN.CNF", *m.files.get("AGAIN.CNF"));
  again.ctx.settings.exceptions.clear();
  getconf(again.ctx, "AGAIN.CNF");
  if (!(again.ctx.settings == m.ctx.settings)) std::abort();
  return 0;
}
