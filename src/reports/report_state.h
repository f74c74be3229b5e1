#pragma once
// The state the selection, sorting and listings keep for the whole run: the
// criteria of the last selection dialogue, the decoded stamp of the file
// tested last, and the keys of the last sort dialogue.

#include <array>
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

// What the last selection dialogue read; values of options not chosen this
// time stay but are ignored, their switches being clear.
struct SelCrit {
  uint16_t count = 0;                          // options read
  std::array<int16_t, kMaxSelOptions> list{};  // as typed, in typed order
  std::array<bool, kMaxSelOptions + 1> on{};   // on[k]: option k chosen (1..8)
  std::string name, ext;                       // option 1, from fnparse
  Line subdir;                                 // option 2; none: matches nothing
  Line disk;                                   // option 3, blank-filled to 11
  Line category;                               // option 4
  uint16_t earliest = 0, latest = 0;           // option 5, packed dates
  uint32_t minsize = 0, maxsize = 0;           // option 6
  char comment = 'Y';                          // option 7: 'Y' with, 'N' without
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
