// Arbitrary bytes as two database files for disklore-diff: the first two
// bytes say where the first file ends. Whatever loads must compare without
// a crash, every change naming records that are there, a catalogue must
// be the same as itself, and the listing and both record formats must be
// written whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/settings.h"
#include "diff/catalogue_diff.h"
#include "diff/diff_report.h"
#include "storage/read_database.h"
#include "support/memory_files.h"

namespace {

using namespace disklore;

bool load(const std::string& bytes, CoreMeter& core, LoadResult& r) {
  test::MemoryFiles files;
  files.put("DB", bytes);
  auto in = files.open("DB", OpenMode::kReadBinary);
  Reader reader(*in);
  r = read_database(reader, LoadLimits{kLimitMax, kLimitMax, kLimitMax}, core);
  return r.outcome == LoadOutcome::kComplete;
}

void check(const LoadedTables& a, const LoadedTables& b) {
  const std::vector<Change> changes = diff_catalogues(a, b);
  for (const Change& c : changes) {
    if (c.old_disk >= static_cast<int32_t>(a.disks.size()) ||
        c.new_disk >= static_cast<int32_t>(b.disks.size()) ||
        c.old_file >= static_cast<int32_t>(a.files.size()) ||
        c.new_file >= static_cast<int32_t>(b.files.size()) || (c.old_disk < 0 && c.new_disk < 0))
      std::abort();
  }
  for (DiffFormat format : {DiffFormat::kListing, DiffFormat::kCsv, DiffFormat::kJson}) {
    test::MemoryFiles files;
    auto out = files.open("OUT", OpenMode::kWriteBinary);
    Writer w(*out);
    if (!write_diff(DiffSides{a, b}, changes, DiffLook{format, false, ScreenCharset::kUtf8}, w))
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t cut = std::min(size - 2, size_t{data[0]} | size_t{data[1]} << 8);
  const std::string first(reinterpret_cast<const char*>(data) + 2, cut);
  const std::string second(reinterpret_cast<const char*>(data) + 2 + cut, size - 2 - cut);
  CoreMeter core(CoreMeter::kUnlimited);
  LoadResult a, b;
  const bool has_a = load(first, core, a), has_b = load(second, core, b);
  if (has_a) {
    if (!diff_catalogues(a.tables, a.tables).empty()) std::abort();
    check(a.tables, a.tables);
  }
  if (has_b) check(b.tables, b.tables);
  if (has_a && has_b) {
    check(a.tables, b.tables);
    check(b.tables, a.tables);
  }
  return 0;
}
