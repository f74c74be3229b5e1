#pragma once
// Catalogues written by the program's own writer and read back through the
// loader, as the export reads them, and the reports made of them.

#include <string>

#include "database/settings.h"
#include "export/export_report.h"
#include "storage/read_database.h"
#include "storage/write_database.h"
#include "support/memory_files.h"
#include "support/sample_database.h"
#include "support/test_platform.h"

namespace disklore::test {

// The database file of the catalogue built in `t`.
inline std::string database_bytes(TestPlatform& t) {
  MemoryFiles files;
  {
    auto out = files.open("DB", OpenMode::kWriteBinary);
    EXPECT_TRUE(write_database(t.ctx.db, *out));
  }
  return *files.get("DB");
}

inline LoadResult load_bytes(const std::string& bytes, CoreMeter& core) {
  MemoryFiles files;
  files.put("DB", bytes);
  auto in = files.open("DB", OpenMode::kReadBinary);
  Reader r(*in);
  return read_database(r, LoadLimits{kLimitMax, kLimitMax, kLimitMax}, core);
}

inline std::string report_of(const LoadedTables& t, ExportReport report, ExportFormat format,
                             const SumTable& sums = SumTable()) {
  MemoryFiles files;
  {
    auto out = files.open("OUT", OpenMode::kWriteBinary);
    EXPECT_TRUE(write_report(t, sums, report, format, *out));
  }
  return *files.get("OUT");
}

}  // namespace disklore::test
