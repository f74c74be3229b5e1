// Times the walk of the add-comments screen through a selection that
// rejects every file but the last in fileorder (selection option 1 with a
// name only that file has), forward to it and then, after PF8 and PF4,
// backward off the start: the catalogue of the reports (bench/lib/
// catalogue.h) at 16,379 files and the same spread over 4,096.
//
// Forward runs from the key help being drawn, when the walk starts, to the
// last file's values; backward from the PF4 key to "No more files match
// specification". Each run checks that exactly the last file was shown.
//
// Usage: walk_select [RUNS]; prints one line per catalogue,
//   "files N forward NS backward NS"
// with the median times of RUNS runs (the two sizes taken in turn) in
// nanoseconds. "walk_select 0 FILES" walks a catalogue of FILES files
// once, untimed, for an instruction count of walk_counted.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "comments/addcom.h"
#include "database/context.h"
#include "lib/bench_platform.h"
#include "lib/catalogue.h"

namespace {

using bench::Clock;

constexpr const char kLastName[] = "ZZLAST";
constexpr const char kLastExt[] = "ZZZ";
// Option 1 with the last file's name; PF8 turns back, PF4 leaves it.
constexpr const char kKeys[] = "1<ret>ZZLAST.ZZZ<ret><f8><f4>";

class WalkConsole : public disklore::Console {
 public:
  WalkConsole() : keys_(*disklore::parse_keys(kKeys)) {}
  void rewind() {
    pos_ = 0;
    shown_ = 0;
    last_shown_ = false;
  }
  void write(std::string_view bytes) override {
    const Clock::time_point now = Clock::now();
    if (bytes.starts_with("\x1b[0m\x1b[15;1H") && shown_ == 0) {
      walk_start_ = now;  // the key help: the walk begins after it
    } else if (bytes.starts_with("\x1b[1m\x1b[3;10H")) {
      forward_ = now - walk_start_;
      ++shown_;
      last_shown_ = bytes.find(std::string(kLastName) + "." + kLastExt) != std::string_view::npos;
    } else if (bytes.find("No more files match specification") != std::string_view::npos) {
      backward_ = now - back_start_;
    }
  }
  void scroll_window(int, int, int) override {}
  bool only_the_last_shown() const { return shown_ == 1 && last_shown_ && pos_ == keys_.size(); }
  Clock::duration forward() const { return forward_; }
  Clock::duration backward() const { return backward_; }

 protected:
  disklore::Key next_key() override {
    if (pos_ >= keys_.size()) std::exit(3);  // the screen asked for more keys
    if (pos_ == keys_.size() - 1) back_start_ = Clock::now();
    return keys_[pos_++];
  }

 private:
  std::vector<disklore::Key> keys_;
  size_t pos_ = 0;
  int shown_ = 0;
  bool last_shown_ = false;
  Clock::time_point walk_start_, back_start_;
  Clock::duration forward_{}, backward_{};
};

// One catalogue, its last file in fileorder renamed to a name no other
// file has.
struct Session {
  explicit Session(uint16_t nfiles) {
    if (!bench::build_catalogue(ctx.db, core, nfiles)) std::exit(4);
    disklore::FileRec& last = ctx.db.file(ctx.db.fileorder[ctx.db.nf - 1u]);
    last.set_name(kLastName);
    last.set_ext(kLastExt);
  }

  void walk() {
    console.rewind();
    disklore::Reports reports;
    disklore::addcom(ctx, reports);
    if (!console.only_the_last_shown()) {
      std::fprintf(stderr, "walk_select: the walk of %u files did not show the last alone\n",
                   ctx.db.nf);
      std::exit(5);
    }
  }

  WalkConsole console;
  bench::NoDrives drives;
  bench::NoFiles files;
  bench::FixedTime clock;
  disklore::CoreMeter core;
  bench::NoProcess process;
  bench::NoBreak breaks;
  disklore::Platform platform{console, drives, files, clock, core, process, breaks};
  disklore::Context ctx{platform};
};

// In a routine of its own, so that its instructions can be counted apart
// from the catalogue's making.
__attribute__((noinline)) void walk_counted(Session& s) {
  s.walk();
}

long long median_ns(std::vector<Clock::duration> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  const Clock::duration d = v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(0, std::atoi(argv[1])) : 15;
  if (runs == 0) {
    Session s(argc > 2 ? static_cast<uint16_t>(std::atoi(argv[2])) : bench::kFiles);
    walk_counted(s);
    return 0;
  }
  Session small(4096), large(bench::kFiles);
  std::vector<Clock::duration> fs, bs, fl, bl;
  for (int i = 0; i < runs; ++i) {
    small.walk();
    fs.push_back(small.console.forward());
    bs.push_back(small.console.backward());
    large.walk();
    fl.push_back(large.console.forward());
    bl.push_back(large.console.backward());
  }
  std::printf("files %u forward %lld backward %lld\n", small.ctx.db.nf, median_ns(fs),
              median_ns(bs));
  std::printf("files %u forward %lld backward %lld\n", large.ctx.db.nf, median_ns(fl),
              median_ns(bl));
  return 0;
}
