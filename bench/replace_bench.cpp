// Times reading a disk again that is already in the catalogue, every one of
// its files with a comment and a category, against adding the same disk to
// an empty catalogue: the image in drive A: through the drive layer, the
// limits raised to 16379. Each time runs from the SPACE key to the next
// "Hit SPACE bar" prompt; the replacement answers Y to its question, and
// its time holds the walk, the carrying over of the texts and the removal
// of the old disk.
//
// Usage: replace_bench IMAGE [RUNS]; prints "add US replace US files N"
// with the median times of RUNS runs (add and replace taken in turn) in
// microseconds.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/context.h"
#include "indexing/diskadd.h"
#include "lib/bench_platform.h"
#include "platform/host/drives/drive_table.h"
#include "platform/host/drives/mapped_drives.h"
#include "platform/host/fat/fat_source.h"

namespace {

using bench::Clock;

// The A command on drive A: holding the image, over one catalogue.
struct Session {
  explicit Session(const std::string& image) {
    std::vector<std::unique_ptr<disklore::DiskSource>> media;
    media.push_back(disklore::make_fat_source(image));
    table.set('A', std::move(media), false);
    ctx.settings.maxfiles = ctx.settings.maxdisks = ctx.settings.maxsubdirs = disklore::kLimitMax;
    if (!disklore::create_tables(ctx.db, core, disklore::kLimitMax, disklore::kLimitMax,
                                 disklore::kLimitMax))
      std::exit(4);
  }

  Clock::duration add(const char* keys) {
    console.feed(keys);
    disklore::diskadd(ctx);
    return console.elapsed();
  }

  bench::FixedTime clock;
  disklore::DriveTable table;
  disklore::MappedDrives drives{table, clock};
  bench::BenchConsole console{""};
  bench::NoBreak breaks;
  bench::NoProcess process;
  bench::NoFiles files;
  disklore::CoreMeter core;
  disklore::Platform platform{console, drives, files, clock, core, process, breaks};
  disklore::Context ctx{platform};
};

// In routines of their own, so that their instructions can be collected
// apart.
__attribute__((noinline)) Clock::duration add_plain(Session& s) {
  return s.add(" x");
}
__attribute__((noinline)) Clock::duration add_again(Session& s) {
  return s.add(" Yx");
}

struct Times {
  Clock::duration add, replace;
  unsigned files;
};

Times once(const std::string& image) {
  Session s(image);
  const Clock::duration add = add_plain(s);
  disklore::Database& db = s.ctx.db;
  if (db.nv != 1 || db.nf == 0) std::exit(5);
  for (uint16_t f = 0; f < db.nf; ++f) {
    char text[64];
    std::snprintf(text, sizeof text, "Notes on file %u of the disk, kept when it is read again", f);
    db.file(f).comment = disklore::make_text(s.core, text);
    db.file(f).category = disklore::make_text(s.core, f % 2 ? "GAMES" : "WORK");
  }
  const unsigned files = db.nf;
  const Clock::duration replace = add_again(s);
  // The disk once, every file with the texts of its old self.
  if (db.nv != 1 || db.nf != files) std::exit(6);
  for (uint16_t f = 0; f < db.nf; ++f)
    if (!db.file(f).comment || !db.file(f).category) std::exit(7);
  return {add, replace, files};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s IMAGE [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string image = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<Clock::duration> adds, replaces;
  unsigned files = 0;
  for (int i = 0; i < runs; ++i) {
    Times t = once(image);
    adds.push_back(t.add);
    replaces.push_back(t.replace);
    files = t.files;
  }
  std::printf("add %lld replace %lld files %u\n", bench::median_us(adds),
              bench::median_us(replaces), files);
  return 0;
}
