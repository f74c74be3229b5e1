// Times the find's sort across catalogues with the keys -5,1 (largest
// first, then by name) on the files of COPIES copies of the benchmark
// catalogue (bench/lib/catalogue.h), every file found. Side by side in the
// same run, the floor: std::sort of keys extracted beforehand (size, name,
// catalogue, file) with a comparator written for them. Both must give the
// same order.
//
// Usage: find_sort_bench [COPIES [RUNS]]; prints the medians in
// microseconds.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "database/database.h"
#include "find/find_sort.h"
#include "lib/catalogue.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Extracted {
  uint32_t size;
  std::array<signed char, 9> name;
  uint32_t catalogue;
  uint16_t index;
};

bool floor_less(const Extracted& a, const Extracted& b) {
  if (a.size != b.size) return a.size > b.size;
  for (size_t i = 0; i < a.name.size(); ++i) {
    if (a.name[i] != b.name[i]) return a.name[i] < b.name[i];
    if (a.name[i] == 0) break;
  }
  return a.catalogue != b.catalogue ? a.catalogue < b.catalogue : a.index < b.index;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int copies = argc > 1 ? std::atoi(argv[1]) : 20;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
  disklore::CoreMeter core;
  std::vector<std::unique_ptr<disklore::Database>> dbs;
  std::vector<disklore::FoundFile> found;
  std::vector<Extracted> keys;
  for (int c = 0; c < copies; ++c) {
    dbs.push_back(std::make_unique<disklore::Database>());
    disklore::Database& db = *dbs.back();
    if (!bench::build_catalogue(db, core)) return 1;
    for (uint16_t f = 0; f < db.nf; ++f) {
      const disklore::FileRec& r = db.file(f);
      found.push_back({&db, &r, static_cast<uint32_t>(c), f, {}});
      Extracted e{static_cast<uint32_t>(r.size), {}, static_cast<uint32_t>(c), f};
      for (size_t i = 0; i < e.name.size(); ++i) e.name[i] = static_cast<signed char>(r.name[i]);
      keys.push_back(e);
    }
  }
  disklore::SortKeys sort;
  sort.count = 2;
  sort.key = {5, 1};
  sort.dir = {-1, 1};
  std::vector<double> ours, floor;
  using us = std::chrono::duration<double, std::micro>;
  for (int i = 0; i < runs; ++i) {
    std::vector<disklore::FoundFile> f = found;
    auto t0 = Clock::now();
    disklore::sort_found(f, sort);
    ours.push_back(us(Clock::now() - t0).count());
    std::vector<Extracted> k = keys;
    t0 = Clock::now();
    std::sort(k.begin(), k.end(), floor_less);
    floor.push_back(us(Clock::now() - t0).count());
    for (size_t n = 0; n < f.size(); ++n)
      if (f[n].catalogue != k[n].catalogue || f[n].index != k[n].index) {
        std::fprintf(stderr, "find_sort_bench: the sort and the floor disagree at %zu\n", n);
        return 1;
      }
  }
  std::printf("%zu files: sort_found %.0f us, floor %.0f us\n", found.size(), median(ours),
              median(floor));
  return 0;
}
