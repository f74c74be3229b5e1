// Times the A command on a real FAT image: the image in drive A: through
// the drive layer, the limits raised to 16379, the keys SPACE and then X.
// The time runs from the moment the SPACE key is taken to the moment the
// next "Hit SPACE bar" prompt is written, as a user at the keyboard sees it.
// It also times a bare walk of the same image through its disk source, the
// least any directory scan can cost.
//
// Usage: add_bench IMAGE [RUNS]; prints "add US walk US files N subdirs N"
// with the best times of RUNS runs in microseconds.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/context.h"
#include "indexing/diskadd.h"
#include "platform/drives/drive_table.h"
#include "platform/drives/mapped_drives.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchConsole : public disklore::Console {
 public:
  explicit BenchConsole(std::string keys) : keys_(std::move(keys)) {}
  void write(std::string_view bytes) override {
    if (bytes.find("Hit SPACE bar") != std::string_view::npos && started_ && !stopped_) {
      stop_ = Clock::now();
      stopped_ = true;
    }
  }
  void scroll_window(int, int, int) override {}
  Clock::duration elapsed() const { return stop_ - start_; }

 protected:
  disklore::Key next_key() override {
    if (pos_ >= keys_.size()) std::exit(3);  // the command asked for more than it was given
    char c = keys_[pos_++];
    if (c == ' ') {
      start_ = Clock::now();
      started_ = true;
    }
    return disklore::Key::plain(static_cast<uint8_t>(c));
  }

 private:
  std::string keys_;
  size_t pos_ = 0;
  bool started_ = false, stopped_ = false;
  Clock::time_point start_, stop_;
};

class NoBreak : public disklore::BreakControl {
 public:
  void install(volatile std::sig_atomic_t*) override {}
  void restore() override {}
};
class NoProcess : public disklore::Process {
 public:
  [[noreturn]] void exit(int status, std::string_view) override { std::exit(status); }
};
class NoFiles : public disklore::Files {
 public:
  std::unique_ptr<disklore::Stream> open(std::string_view, disklore::OpenMode) override {
    return nullptr;
  }
  disklore::Created create_new(std::string_view) override { return {}; }
  bool exists(std::string_view) override { return false; }
  bool remove(std::string_view) override { return false; }
  bool rename(std::string_view, std::string_view) override { return false; }
  bool replace(std::string_view, std::string_view) override { return false; }
};
class FixedTime : public disklore::Clock {
 public:
  disklore::DateTime now() override { return {}; }
};

struct Result {
  Clock::duration time;
  unsigned files, subdirs;
};

Result add_once(const std::string& image) {
  FixedTime clock;
  disklore::DriveTable table;
  std::vector<std::unique_ptr<disklore::DiskSource>> media;
  media.push_back(disklore::make_fat_source(image));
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
  auto src = disklore::make_fat_source(image);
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
  Clock::duration best_add = Clock::duration::max(), best_walk = Clock::duration::max();
  Result r{};
  for (int i = 0; i < runs; ++i) {
    r = add_once(image);
    if (r.time < best_add) best_add = r.time;
    auto t0 = Clock::now();
    size_t entries = walk_image(image);
    auto t = Clock::now() - t0;
    if (entries == 0) return 6;
    if (t < best_walk) best_walk = t;
  }
  using us = std::chrono::microseconds;
  std::printf("add %lld walk %lld files %u subdirs %u\n",
              static_cast<long long>(std::chrono::duration_cast<us>(best_add).count()),
              static_cast<long long>(std::chrono::duration_cast<us>(best_walk).count()), r.files,
              r.subdirs);
  return 0;
}
