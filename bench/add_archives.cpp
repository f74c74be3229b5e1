// Times the A command on a folder drive with and without its archives read
// as folders (the drive map's word "archives"): the folder in drive A:
// through the drive layer, the limits raised to 16379, the keys SPACE and
// then X, clocked from the SPACE key to the next "Hit SPACE bar" prompt.
//
// Usage: add_archives FOLDER RUNS; prints "plain US archives US files N
// M" with the median times in microseconds and the files catalogued
// without and with the archives' members.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/context.h"
#include "indexing/diskadd.h"
#include "lib/bench_platform.h"
#include "platform/host/drives/archive_source.h"
#include "platform/host/drives/drive_table.h"
#include "platform/host/drives/folder_source.h"
#include "platform/host/drives/mapped_drives.h"

namespace {

using bench::BenchConsole;
using bench::Clock;

struct Result {
  Clock::duration time;
  unsigned files;
};

Result add_once(const std::string& folder, bool archives) {
  bench::FixedTime clock;
  disklore::DriveTable table;
  std::vector<std::unique_ptr<disklore::DiskSource>> media;
  std::unique_ptr<disklore::DiskSource> source =
      std::make_unique<disklore::FolderSource>(folder, "ARCHIVES");
  if (archives) source = std::make_unique<disklore::ArchiveSource>(std::move(source), false);
  media.push_back(std::move(source));
  table.set('A', std::move(media), false);
  disklore::MappedDrives drives(table, clock);
  BenchConsole console(" x");
  bench::NoBreak breaks;
  bench::NoProcess process;
  bench::NoFiles files;
  disklore::CoreMeter core;
  disklore::Platform platform{console, drives, files, clock, core, process, breaks};
  disklore::Context ctx(platform);
  ctx.settings.maxfiles = ctx.settings.maxdisks = ctx.settings.maxsubdirs = disklore::kLimitMax;
  if (!disklore::create_tables(ctx.db, core, disklore::kLimitMax, disklore::kLimitMax,
                               disklore::kLimitMax))
    std::exit(4);
  disklore::diskadd(ctx);
  if (ctx.db.nv != 1) std::exit(5);
  return {console.elapsed(), ctx.db.disk(0).nfiles};
}

long long median_us(std::vector<Clock::duration> v) {
  std::sort(v.begin(), v.end());
  return std::chrono::duration_cast<std::chrono::microseconds>(v[v.size() / 2]).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: add_archives FOLDER RUNS\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[2]));
  std::vector<Clock::duration> plain, archives;
  unsigned plain_files = 0, archive_files = 0;
  for (int i = 0; i < runs; ++i) {
    const Result p = add_once(argv[1], false);
    const Result a = add_once(argv[1], true);
    plain.push_back(p.time);
    archives.push_back(a.time);
    plain_files = p.files;
    archive_files = a.files;
  }
  std::printf("plain %lld archives %lld files %u %u\n", median_us(plain), median_us(archives),
              plain_files, archive_files);
  return 0;
}
