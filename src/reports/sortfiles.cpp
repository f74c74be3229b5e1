#include <algorithm>
#include <numeric>
#include <vector>

#include "prompts/prompts.h"
#include "reports/file_compare.h"
#include "reports/option_list.h"
#include "reports/sorting.h"

namespace disklore {

namespace {

constexpr uint16_t kKeyLineSize = 25;
constexpr int32_t kHighestKey = 8;

void show_keys(Console& con) {
  con.write("\nAvailable sorting options (change sign for decreasing order):\n");
  con.write("   1 - filename        5 - size\n");
  con.write("   2 - extension       6 - date and time\n");
  con.write("   3 - disk name       7 - category\n");
  con.write("   4 - subdirectory    8 - comment\n");
  con.write("Enter list of desired options separated by commas, 0 for unsorted:\n");
}

// The keys of the typed list; false, with the message, at the first number
// that names no key.
bool take_keys(Context& ctx, const NumberList& typed, SortKeys& keys) {
  if (std::optional<int32_t> bad = take_sort_keys(typed, keys)) {
    ctx.con().printf("%cIllegal sort option %d\n", kBell, static_cast<int>(*bad));
    return false;
  }
  return true;
}

using Order = std::vector<uint16_t>::iterator;

template <uint16_t First>
void sort_by(const Database& db, const SortKeys& keys, Order first, Order last) {
  std::sort(first, last, [&](uint16_t a, uint16_t b) {
    return file_compare::files_first<First>(db, keys, a, b) < 0;
  });
}

// fileorder sorted with filecmp, compiled in place for each first key.
void sort_order(const Database& db, const SortKeys& keys, Order first, Order last) {
  switch (keys.key[0]) {
    case 1:
      return sort_by<1>(db, keys, first, last);
    case 2:
      return sort_by<2>(db, keys, first, last);
    case 3:
      return sort_by<3>(db, keys, first, last);
    case 4:
      return sort_by<4>(db, keys, first, last);
    case 5:
      return sort_by<5>(db, keys, first, last);
    case 6:
      return sort_by<6>(db, keys, first, last);
    case 7:
      return sort_by<7>(db, keys, first, last);
    case 8:
      return sort_by<8>(db, keys, first, last);
    default:
      std::sort(first, last, [&](uint16_t a, uint16_t b) { return filecmp(db, keys, a, b) < 0; });
  }
}

}  // namespace

std::optional<int32_t> take_sort_keys(const NumberList& typed, SortKeys& keys) {
  SortKeys read;
  read.count = typed.count;
  for (uint16_t i = 0; i < typed.count; ++i) {
    int32_t o = typed.value[i];
    if (o > kHighestKey || o < -kHighestKey) return o;
    read.key[i] = static_cast<uint16_t>(o < 0 ? -o : o);
    read.dir[i] = static_cast<int16_t>(o < 0 ? -1 : 1);
  }
  keys = read;
  return std::nullopt;
}

Proceed sortfiles(Context& ctx, SortKeys& keys) {
  show_keys(ctx.con());
  NumberList typed;
  {
    Line line = getname(ctx, kKeyLineSize);
    if (!line) return Proceed::kStop;
    typed = read_option_list(*line);
  }
  if (typed.count == 0) {
    what(ctx);
    return Proceed::kStop;
  }
  // The keys change only when every number names one, so that they never
  // hold a key the comparator does not know.
  SortKeys read;
  if (!take_keys(ctx, typed, read)) return Proceed::kStop;
  keys = read;
  if (keys.key[0] == 0) return Proceed::kGoOn;  // unsorted: the current order stays

  Database& db = ctx.db;
  auto first = db.fileorder.begin(), last = first + db.nf;
  std::iota(first, last, uint16_t{0});
  ctx.con().write("Sorting...");
  sort_order(db, keys, first, last);
  ctx.con().write("\n");
  return Proceed::kGoOn;
}

}  // namespace disklore
