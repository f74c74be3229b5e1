// Times the A command on a real FAT or ISO 9660 image: the image in drive A: through
// the drive layer, the limits raised to 16379, the keys SPACE and then X.
// The time runs from the moment the SPACE key is taken to the moment the
// next "Hit SPACE bar" prompt is written, as a user at the keyboard sees it.
// It also times a bare walk of the same image through its disk source, the
// least any directory scan can cost.
//
// Usage: add_bench IMAGE [RUNS]; prints "add US walk US files N subdirs N"
// with the median times of RUNS runs in microseconds.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/context.h"
#include "indexing/diskadd.h"
#include "lib/bench_platform.h"
#include "platform/host/drives/drive_table.h"
#include "platform/host/drives/image_source.h"
#include "platform/host/drives/mapped_drives.h"

namespace {

using bench::BenchConsole;
using bench::Clock;
using bench::FixedTime;
using bench::NoBreak;
using bench::NoFiles;
using bench::NoProcess;

struct Result {
  Clock::duration time;
  unsigned files, subdirs;
};

Result add_once(const std::string& image) {
  FixedTime clock;
  disklore::DriveTable table;
  std::vector<std::unique_ptr<disklore::DiskSource>> media;
  media.push_back(disklore::make_image_source(image));
  table.set('A', std::move(media), false);
  disklore::MappedDrives drives(table, clock);
  BenchConsole console(" x");
  NoBreak breaks;
  NoProcess process;
  NoFiles files;
  disklore::CoreMeter core;
  disklore::Platform platform{console, drives, files, clock, core, process, breaks};
  disklore::Context ctx(platform);
  ctx.settings.maxfiles = ctx.settings.maxdisks = ctx.settings.maxsubdirs = disklore::kLimitMax;
  if (!disklore::create_tables(ctx.db, core, disklore::kLimitMax, disklore::kLimitMax,
                               disklore::kLimitMax))
    std::exit(4);
  disklore::diskadd(ctx);
  if (ctx.db.nv != 1) std::exit(5);
  return {console.elapsed(), ctx.db.disk(0).nfiles, ctx.db.disk(0).nsubdirs};
}

// Every entry of every directory, as the walk meets them, and nothing kept.
size_t bare_walk(disklore::DiskSource& src, const std::string& dir) {
  size_t n = 0;
  std::vector<std::string> subdirs;
  auto search = src.list(dir);
  disklore::DirEntry e;
  while (search->next(e)) {
    ++n;
    if ((e.attr & disklore::attr::kDirectory) && e.name[0] != '.') subdirs.push_back(e.name);
  }
  for (const std::string& s : subdirs) n += bare_walk(src, dir + s + "\\");
  return n;
}

// The whole image from its root, in a routine of its own so that its
// instructions can be collected apart.
__attribute__((noinline)) size_t walk_image(const std::string& image) {
  auto src = disklore::make_image_source(image);
  return bare_walk(*src, "\\");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s IMAGE [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string image = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  std::vector<Clock::duration> adds, walks;
  Result r{};
  for (int i = 0; i < runs; ++i) {
    r = add_once(image);
    adds.push_back(r.time);
    auto t0 = Clock::now();
    size_t entries = walk_image(image);
    walks.push_back(Clock::now() - t0);
    if (entries == 0) return 6;
  }
  std::printf("add %lld walk %lld files %u subdirs %u\n", bench::median_us(adds),
              bench::median_us(walks), r.files, r.subdirs);
  return 0;
}
