// The volume listing of the V command: every disk, sorted by name or by
// free space, one row each.

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "platform/clock.h"
#include "prompts/prompts.h"
#include "reports/listing_layout.h"
#include "reports/listing_output.h"
#include "reports/listings.h"

namespace disklore {

namespace {

enum class VolSort { kName = 0, kFree = 1 };

// The names byte by byte, each byte signed, as the sort compares texts.
int compare_names(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    auto x = static_cast<signed char>(a[i]), y = static_cast<signed char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// -1 when disk a is listed before disk b. More free space comes first; the
// two amounts are compared as they are, so that disks of more than 2 GB
// free still order (a difference taken as a signed 32-bit number would not).
int volcmp(const Database& db, VolSort sort, uint16_t a, uint16_t b) {
  const DiskRec& x = db.disk(a);
  const DiskRec& y = db.disk(b);
  if (sort == VolSort::kName) return compare_names(x.name_sv(), y.name_sv());
  if (x.free == y.free) return 0;
  return x.free > y.free ? -1 : 1;
}

bool vollist_header(TextWriter& out, const Today& today, const char* leadin, unsigned page) {
  return out.printf(
      "%-12sDISKLORE volume listing %s %d, %-20dpage %u\n"
      "  Volume     bytes free   bytes total   files   subdirs   indexed   bootable\n",
      leadin, month_name(today.month), today.day, today.year, page);
}

// The row as "%11s%11lu%13lu%9d%9d%6d/%2d/%2d      %c\n" gives it; the
// name and the bootable mark are the catalogue's bytes.
bool write_row(TextWriter& out, const DiskRec& d) {
  unsigned month = date_month(d.indexed);
  unsigned day = date_day(d.indexed);
  unsigned year = date_year(d.indexed) % 100;
  char middle[80];
  int n = std::snprintf(middle, sizeof middle, "%11lu%13lu%9d%9d%6u/%2u/%2u      ",
                        static_cast<unsigned long>(d.free), static_cast<unsigned long>(d.total),
                        d.nfiles, d.nsubdirs, month, day, year);
  if (n < 0 || static_cast<size_t>(n) >= sizeof middle) return false;
  thread_local ListingLine row;
  row.clear();
  row.outside_right(d.name_sv(), 11);
  row.own(std::string_view(middle, static_cast<size_t>(n)));
  row.outside(std::string_view(&d.bootable, 1));
  row.own('\n');
  return row.write(out);
}

Printed print_disks(Context& ctx, ListingOutput& output, const std::vector<uint16_t>& order) {
  TextWriter& out = output.out();
  const Settings& s = ctx.settings;
  unsigned page = 1;
  unsigned long lines = 2;
  if (!vollist_header(out, ctx.today, " ", page)) return Printed::kFailed;
  for (uint16_t d : order) {
    if (lines >= s.prlines) {
      lines = 2;
      ++page;
      bool ok;
      if (s.pagepause == 'Y') {
        if (output.kind() == OutputKind::kPrinter) prnready(ctx);
        ok = vollist_header(out, ctx.today, " ", page);
      } else {
        ok = vollist_header(out, ctx.today, "\f", page);
      }
      if (!ok) return Printed::kFailed;
    }
    if (abort_printing(ctx)) return Printed::kAborted;
    if (!write_row(out, ctx.db.disk(d))) return Printed::kFailed;
    ++lines;
  }
  return Printed::kAll;
}

}  // namespace

void vollist(Context& ctx) {
  Console& con = ctx.con();
  con.write("Enter \x1b[1m0\x1b[0m to sort by volume name, \x1b[1m1\x1b[0m by free space ");
  int choice = (read_key(con, Echo::kYes) & 0x7F) - '0';
  con.write("\n");
  if (choice != 0 && choice != 1) {
    con.write("Invalid sort option\n");
    return;
  }
  const Database& db = ctx.db;
  auto order = make_owned_sized<std::vector<uint16_t>>(ctx.core(), db.nv * sizeof(uint16_t), db.nv);
  if (!order) {
    con.printf("%c\x1b[1mOut of core in routine vollist\x1b[0m\n", kBell);
    return;
  }
  std::iota(order->begin(), order->end(), uint16_t{0});
  // Disks that compare equal keep their order in the database.
  auto sort = static_cast<VolSort>(choice);
  std::stable_sort(order->begin(), order->end(),
                   [&](uint16_t a, uint16_t b) { return volcmp(db, sort, a, b) < 0; });

  con.write("Printer, screen or disk output (P/S/D)? ");
  std::optional<OutputKind> kind = output_kind(read_key(con, Echo::kYes));
  con.write("\n");
  if (!kind) {
    what(ctx);
    return;
  }
  ListingOutput output(*kind);
  if (!output.choose_name(ctx)) {
    what(ctx);
    return;
  }
  if (!output.open(ctx)) {
    con.printf("Unable to open %s for output\n", output.name().c_str());
    return;
  }
  output.out().clear_error();
  ctx.breakflag = 0;
  if (output.kind() == OutputKind::kPrinter) prnready(ctx);
  end_listing(ctx, output, print_disks(ctx, output, *order));
}

}  // namespace disklore
