// Times the sort of the S command on the benchmark catalogue with the keys
// -6,3,4,1,2,5,7,8: from the moment "Sorting..." is written to the line end
// after it, the sort of fileorder through filecmp and nothing else. Side by
// side in the same run, the floor: std::sort of the same permutation with a
// comparator written for these keys that reads them from an array extracted
// beforehand, one entry per file. Both must give the same order. It also
// counts the allocations made during the sort (there should be none).
//
// Usage: sort_bench [RUNS]; prints the medians in microseconds and the
// ratio against its goal.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "database/context.h"
#include "lib/bench_platform.h"
#include "lib/catalogue.h"
#include "reports/sorting.h"

namespace {

size_t allocations = 0;

}  // namespace

void* operator new(size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char kKeys[] = "-6,3,4,1,2,5,7,8\r";
constexpr double kGoal = 1.5;

// Keys typed at the sort prompt; times from "Sorting..." to its line end.
class BenchConsole : public disklore::Console {
 public:
  void write(std::string_view bytes) override {
    if (bytes == "Sorting...") {
      start_ = Clock::now();
      start_allocs_ = allocations;
      sorting_ = true;
    } else if (sorting_ && bytes == "\n") {
      stop_ = Clock::now();
      sort_allocs_ = allocations - start_allocs_;
      sorting_ = false;
    }
  }
  void scroll_window(int, int, int) override {}
  void rewind() { pos_ = 0; }
  Clock::duration elapsed() const { return stop_ - start_; }
  size_t sort_allocations() const { return sort_allocs_; }

 protected:
  disklore::Key next_key() override {
    if (pos_ >= sizeof kKeys - 1) std::exit(3);  // the dialogue asked for more
    return disklore::Key::plain(static_cast<uint8_t>(kKeys[pos_++]));
  }

 private:
  size_t pos_ = 0;
  bool sorting_ = false;
  Clock::time_point start_, stop_;
  size_t start_allocs_ = 0, sort_allocs_ = 0;
};

using bench::NoBreak;
using bench::NoFiles;
using bench::NoProcess;

using bench::FixedTime;
using bench::NoDrives;

// One file's keys, taken out of the tables before the floor's sort.
struct Extracted {
  uint32_t stamp;  // date × 65536 + time
  uint32_t size;
  const char* disk;
  const char* subdir;
  const char* category;  // null: none
  const char* comment;   // null: none
  char name[9];
  char ext[4];
};

int bytes(const char* a, const char* b) {
  for (;; ++a, ++b) {
    signed char x = static_cast<signed char>(*a), y = static_cast<signed char>(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}
int text(const char* a, const char* b) {
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  return bytes(a, b);
}

// -6,3,4,1,2,5,7,8, written out.
bool floor_less(const Extracted& a, const Extracted& b) {
  if (a.stamp != b.stamp) return a.stamp > b.stamp;
  int c;
  if (a.disk != b.disk && (c = bytes(a.disk, b.disk)) != 0) return c < 0;
  if (a.subdir != b.subdir && (c = bytes(a.subdir, b.subdir)) != 0) return c < 0;
  if ((c = bytes(a.name, b.name)) != 0) return c < 0;
  if ((c = bytes(a.ext, b.ext)) != 0) return c < 0;
  if (a.size != b.size) return a.size < b.size;
  if ((c = text(a.category, b.category)) != 0) return c < 0;
  return text(a.comment, b.comment) < 0;
}

std::vector<Extracted> extract(const disklore::Database& db) {
  std::vector<Extracted> out(db.nf);
  for (uint16_t f = 0; f < db.nf; ++f) {
    const disklore::FileRec& r = db.file(f);
    Extracted& e = out[f];
    e.stamp = static_cast<uint32_t>(r.date) << 16 | r.time;
    e.size = r.size;
    e.disk = db.disk(r.disk).name.data();
    e.subdir = db.dirnames[r.subdir]->c_str();
    e.category = r.category ? r.category->c_str() : nullptr;
    e.comment = r.comment ? r.comment->c_str() : nullptr;
    std::copy(r.name.begin(), r.name.end(), e.name);
    std::copy(r.ext.begin(), r.ext.end(), e.ext);
  }
  return out;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  BenchConsole console;
  NoDrives drives;
  NoFiles files;
  FixedTime clock;
  disklore::CoreMeter core;
  NoProcess process;
  NoBreak breaks;
  disklore::Platform platform{console, drives, files, clock, core, process, breaks};
  disklore::Context ctx(platform);
  if (!bench::build_catalogue(ctx.db, core)) {
    std::fprintf(stderr, "sort_bench: the catalogue does not fit\n");
    return 4;
  }
  const uint16_t nf = ctx.db.nf;
  const std::vector<Extracted> keys = extract(ctx.db);
  std::vector<uint16_t> floor_order(nf);
  disklore::SortKeys sortkeys;
  std::vector<double> ours, floor;
  size_t sort_allocs = 0;
  using us = std::chrono::duration<double, std::micro>;
  for (int i = 0; i < runs; ++i) {
    console.rewind();
    if (disklore::sortfiles(ctx, sortkeys) == disklore::Proceed::kStop) return 5;
    ours.push_back(us(console.elapsed()).count());
    sort_allocs = std::max(sort_allocs, console.sort_allocations());

    std::iota(floor_order.begin(), floor_order.end(), uint16_t{0});
    auto t0 = Clock::now();
    std::sort(floor_order.begin(), floor_order.end(),
              [&](uint16_t a, uint16_t b) { return floor_less(keys[a], keys[b]); });
    floor.push_back(us(Clock::now() - t0).count());
  }
  if (!std::equal(floor_order.begin(), floor_order.end(), ctx.db.fileorder.begin())) {
    std::fprintf(stderr, "sort_bench: sortfiles and the floor disagree on the order\n");
    return 6;
  }
  const double m_ours = median(ours), m_floor = median(floor), ratio = m_ours / m_floor;
  std::printf(
      "sort 8 keys: %u files, %u disks, %u subdirectories; median of %d runs: "
      "sortfiles %.0f us, floor %.0f us; %zu allocations during the sort\n",
      nf, ctx.db.nv, ctx.db.ns, runs, m_ours, m_floor, sort_allocs);
  std::printf("sort 8 keys: %.2f x floor (goal <= %.1f) %s\n", ratio, kGoal,
              ratio <= kGoal && sort_allocs == 0 ? "met" : "NOT met");
  return 0;
}
