#pragma once
// One catalogue of three disks holding copies of files, for the duplicates
// of the export and of the find: the usual case, copies on several disks of
// the same catalogue, beside copies that differ only in their date or only
// in their time, which are other files.

#include <cstdint>

#include "support/sample_database.h"
#include "support/test_platform.h"

namespace disklore::test {

//   GAME.EXE  5000 bytes on A (root), B (\GAMES) and C (root): 3 copies
//   DATE.TXT  300 bytes on A dated a day before its copies on B and C
//   TIME.TXT  200 bytes on A timed two seconds before its copies on B and C
//   SOLO.DAT  on A twice (root and \GAMES): one disk, no duplicate
inline void build_copies_catalogue(Context& ctx) {
  add_disk(ctx, "A          ", 362496, 1024, 5, 1, pack_date(1994, 5, 1), 'N');
  add_disk(ctx, "B          ", 362496, 2048, 3, 1, pack_date(1994, 5, 2), 'N');
  add_disk(ctx, "C          ", 362496, 4096, 3, 0, pack_date(1994, 5, 3), 'N');
  add_subdir(ctx, "\\GAMES", 0);
  add_subdir(ctx, "\\GAMES", 1);
  const uint16_t d = pack_date(1993, 6, 10), tm = pack_time(14, 20, 30);
  const auto file = [&](std::string_view name, std::string_view ext, uint16_t date, uint16_t time,
                        uint32_t size, uint16_t disk, uint16_t subdir) {
    add_file(ctx, {name, ext, date, time, size, disk, subdir, std::nullopt, std::nullopt});
  };
  file("DATE", "TXT", d, tm, 300, 0, 0);
  file("TIME", "TXT", d, tm, 200, 0, 0);
  file("GAME", "EXE", d, tm, 5000, 0, 0);
  file("SOLO", "DAT", d, tm, 70, 0, 0);
  file("SOLO", "DAT", d, tm, 70, 0, 1);
  file("GAME", "EXE", d, tm, 5000, 1, 2);
  file("DATE", "TXT", d + 1, tm, 300, 1, 2);
  file("TIME", "TXT", d, tm + 1, 200, 1, 2);
  file("TIME", "TXT", d, tm + 1, 200, 2, 0);
  file("DATE", "TXT", d + 1, tm, 300, 2, 0);
  file("GAME", "EXE", d, tm, 5000, 2, 0);
}

}  // namespace disklore::test
