#pragma once
// The state the selection, sorting and listings keep for the whole run: the
// criteria of the last selection dialogue, the decoded stamp of the file
// tested last, and the keys of the last sort dialogue.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/owned.h"

namespace disklore {

// Whether the caller of a dialogue goes on: the dialogue was answered, or
// it was abandoned and the command stops.
enum class Proceed { kStop, kGoOn };

// The selection test's verdict on one file.
enum class Verdict { kSelected, kSkipped };

inline constexpr int kMaxSelOptions = 8;
inline constexpr int kMaxSortKeys = 8;

// The selection options, numbered as the dialogue lists them and as they
// are typed.
enum class SelOption : uint8_t {
  kName = 1,    // file name and extension
  kSubdir,      // subdirectory name
  kDisk,        // disk name
  kCategory,    // category
  kDates,       // date range
  kSizes,       // size range
  kComment,     // comment present or absent
  kExceptions,  // exclude the configured exceptions
};

inline constexpr std::array<SelOption, kMaxSelOptions> kSelOptions{
    SelOption::kName,  SelOption::kSubdir, SelOption::kDisk,    SelOption::kCategory,
    SelOption::kDates, SelOption::kSizes,  SelOption::kComment, SelOption::kExceptions};

// The switches of the options, one for each, taken by name.
class SelSwitches {
 public:
  bool& operator[](SelOption o) { return on_[slot(o)]; }
  bool operator[](SelOption o) const { return on_[slot(o)]; }
  void clear() { on_.fill(false); }

 private:
  static size_t slot(SelOption o) { return static_cast<size_t>(o) - 1; }
  std::array<bool, kMaxSelOptions> on_{};
};

// What the last selection dialogue read; values of options not chosen this
// time stay but are ignored, their switches being clear.
struct SelCrit {
  uint16_t count = 0;                          // options read
  std::array<int16_t, kMaxSelOptions> list{};  // as typed, in typed order
  SelSwitches on;                              // on[o]: option o chosen
  std::string name, ext;                       // kName, from fnparse
  Line subdir;                                 // kSubdir; none: matches nothing
  Line disk;                                   // kDisk, blank-filled to 11
  Line category;                               // kCategory
  uint16_t earliest = 0, latest = 0;           // kDates, packed dates
  uint32_t minsize = 0, maxsize = 0;           // kSizes
  char comment = 'Y';                          // kComment: 'Y' with, 'N' without
};

// The date and time of the file the selection test looked at last, as the
// listing prints them.
struct FileStamp {
  uint16_t month = 0, day = 0, year = 0;  // year in two digits
  uint16_t hours = 0, minutes = 0, seconds = 0;
};

// The keys of the last sort dialogue: key numbers 0..8 (0 none), each with
// its direction, +1 increasing or -1 decreasing.
struct SortKeys {
  uint16_t count = 0;
  std::array<uint16_t, kMaxSortKeys> key{};
  std::array<int16_t, kMaxSortKeys> dir{};
};

struct Reports {
  SelCrit selcrit;
  FileStamp filestamp;
  SortKeys sortkeys;
};

}  // namespace disklore
