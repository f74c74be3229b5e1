#include <algorithm>
#include <limits>

#include "patterns/fnparse.h"
#include "prompts/prompts.h"
#include "reports/option_list.h"
#include "reports/selection.h"
#include "reports/typed_date.h"

namespace disklore {

namespace {

constexpr uint16_t kOptionLineSize = 20;
constexpr uint16_t kSubdirSize = 60;
constexpr uint16_t kDiskSize = 12;
constexpr uint16_t kCategorySize = 20;
constexpr uint16_t kDateSize = 9;
constexpr size_t kDiskNameLength = 11;
constexpr uint32_t kDefaultMaxSize = 1000000;

void show_options(Console& con) {
  con.write("\nAvailable selection options (* and ? wildcards allowed in names):\n");
  con.write("   1 - file name and extension   5 - date range\n");
  con.write("   2 - subdirectory name         6 - size range\n");
  con.write("   3 - disk name                 7 - comment present or absent\n");
  con.write("   4 - category                  8 - exclude configured exceptions\n");
  con.write("Enter list of desired options, 0 for all files, ENTER to abort:\n");
}

// A pattern answer: the text as typed, none for an empty line.
Line ask_pattern(Context& ctx, const char* prompt, uint16_t size) {
  ctx.con().write(prompt);
  return getname(ctx, size);
}

uint16_t ask_date(Context& ctx, const char* prompt, uint16_t open) {
  Line answer = ask_pattern(ctx, prompt, kDateSize);
  return answer ? typed_date(*answer, open) : open;
}

// A size bound through getnum: sizes are unsigned 32 bits, and a negative
// number is 0. (getnum takes nine characters, so a bound typed here stays
// below 1 GB; the find's --sizes reaches 4294967295.)
uint32_t size_answer(Context& ctx, uint32_t def) {
  const int32_t v = getnum(ctx, static_cast<int32_t>(def));
  return v < 0 ? 0 : static_cast<uint32_t>(v);
}

// Asks the value of option `option`; false when the dialogue ends there
// (no file spec).
bool ask_value(Context& ctx, SelCrit& sel, SelOption option) {
  Console& con = ctx.con();
  switch (option) {
    case SelOption::kName:
      con.write("Enter file selection spec: ");
      return fnparse(ctx, &sel.name, &sel.ext) == 0;
    case SelOption::kSubdir:
      sel.subdir = ask_pattern(ctx, "Enter subdirectory name (with leading \\): ", kSubdirSize);
      break;
    case SelOption::kDisk:
      // Stored names are blank-filled to 11 characters; so is the pattern.
      sel.disk = ask_pattern(ctx, "Enter disk name: ", kDiskSize);
      if (sel.disk && sel.disk->size() < kDiskNameLength) sel.disk->resize(kDiskNameLength, ' ');
      break;
    case SelOption::kCategory:
      sel.category = ask_pattern(ctx, "Enter category: ", kCategorySize);
      break;
    case SelOption::kDates:
      sel.earliest = ask_date(ctx, "Enter earliest date (MM/DD/YY): ", kNoEarliestDate);
      sel.latest = ask_date(ctx, "Enter latest date (MM/DD/YY): ", kNoLatestDate);
      break;
    case SelOption::kSizes:
      con.write("Enter minimum size");
      sel.minsize = size_answer(ctx, 0);
      con.write("Enter maximum file size");
      sel.maxsize = size_answer(ctx, kDefaultMaxSize);
      break;
    case SelOption::kComment:
      con.write("Y to select only files with, or N without comments: ");
      sel.comment = getyn(ctx);
      break;
    case SelOption::kExceptions:
      con.write("Configured exceptions will be excluded\n");
      break;
  }
  return true;
}

int16_t as_stored(int32_t option) {
  return static_cast<int16_t>(std::clamp<int32_t>(option, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

}  // namespace

Proceed getsel(Context& ctx, SelCrit& sel) {
  show_options(ctx.con());
  NumberList options;
  {
    Line line = getname(ctx, kOptionLineSize);
    if (!line) return Proceed::kStop;
    options = read_option_list(*line);
  }
  sel.count = options.count;
  for (uint16_t i = 0; i < options.count; ++i) sel.list[i] = as_stored(options.value[i]);
  if (options.count == 0) {
    what(ctx);
    return Proceed::kStop;
  }
  sel.on.clear();
  for (uint16_t i = 0; i < options.count; ++i) {
    int32_t option = options.value[i];
    if (option < 0 || option > kMaxSelOptions) {
      ctx.con().printf("%cIllegal selection option %d\n", kBell, static_cast<int>(option));
      return Proceed::kStop;
    }
    if (option == 0) continue;  // all files: no switch, no value
    const auto chosen = static_cast<SelOption>(option);
    sel.on[chosen] = true;
    if (!ask_value(ctx, sel, chosen)) return Proceed::kStop;
  }
  return Proceed::kGoOn;
}

}  // namespace disklore
