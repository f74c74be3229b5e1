#pragma once
// What both forms of DAT read into a Dat: the header's name, the sets as
// they begin and end, and each entry's fields as the DAT spells them,
// checked here once for both (a checksum of the wrong length or not hex,
// a size that is no number, a name too long are faults of the DAT).

#include <cstdint>
#include <string>
#include <string_view>

#include "dat/dat.h"

namespace disklore::dat {

// An entry's fields as text; empty for a field not given.
struct EntryFields {
  std::string_view name;
  std::string_view size;
  std::string_view crc;
  std::string_view md5;
  std::string_view sha1;
  bool disk = false;  // a <disk> (a CHD)
};

// The most entries one DAT may hold (about 1.5 GB of them).
inline constexpr size_t kMostEntries = size_t{16} << 20;

class DatBuilder {
 public:
  explicit DatBuilder(Dat& dat) : dat_(dat) {}

  void header_name(std::string_view name);
  void begin_set();
  // A set's name, before or after its entries.
  [[nodiscard]] bool set_name(std::string_view name, std::string* why);
  // The set's entries are all there: a set with none (every one a
  // "nodump", without checksums) is let go.
  [[nodiscard]] bool end_set(std::string* why);
  bool in_set() const { return in_set_; }
  // An entry of the open set; one without any checksum (not dumped) is
  // passed over. False, with `why`, for a fault.
  [[nodiscard]] bool entry(const EntryFields& fields, std::string* why);

 private:
  Dat& dat_;
  bool in_set_ = false;
  bool named_ = false;
};

// `text`, 2 * out.size() hex digits in either case, into `out`.
bool parse_hex(std::string_view text, uint8_t* out, size_t bytes);

}  // namespace disklore::dat
