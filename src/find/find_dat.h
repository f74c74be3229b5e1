#pragma once
// The find against the collectors' DATs (--dat): each file and image of
// the shelf that has checksums is known (its size and every checksum of a
// DAT's entry agree), bad (its name is an entry's, in any ASCII case, but
// its checksums are not that entry's) or unknown; --missing lists instead
// the entries nothing on the shelf is.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dat/dat.h"
#include "dat/dat_index.h"
#include "find/find_options.h"
#include "platform/screen_text.h"

namespace disklore {

// The DATs given, each with its index, in the order given.
class DatShelf {
 public:
  void add(dat::Dat d);
  size_t size() const { return dats_.size(); }
  const dat::Dat& dat(size_t i) const { return dats_[i]->dat; }
  const dat::DatIndex& index(size_t i) const { return dats_[i]->index; }

 private:
  struct Held {
    explicit Held(dat::Dat d) : dat(std::move(d)), index(dat) {}
    dat::Dat dat;
    dat::DatIndex index;
  };
  std::deque<std::unique_ptr<Held>> dats_;
};

// A file or an image of a catalogue, with its checksums.
struct DatItem {
  bool image = false;
  std::string_view disk;  // the disk's name, code page 437, blanks trimmed
  std::string_view path;  // a file's subdirectory ("\" for the root); empty for an image
  std::string_view name;  // a file's NAME.EXT (code page 437); an image's file name
  dat::Sums sums;
};

enum class DatStatus { kKnown, kBad, kUnknown, kMissing };

// Writes the records of the matching: the listing's lines, CSV or JSON.
class DatRecordWriter {
 public:
  DatRecordWriter(FindFormat format, bool shown, ScreenCharset charset)
      : format_(format), shown_(shown), charset_(charset) {}
  std::string header() const;
  // A file or image, with the DAT's entry it is or is named as (none for
  // unknown).
  void item(std::string& out, DatStatus status, const std::string& catalogue, const DatItem& item,
            const dat::Dat* d, const dat::DatEntry* e) const;
  void missing(std::string& out, const dat::Dat& d, const dat::DatEntry& e) const;

 private:
  void host(std::string& out, std::string_view text) const;
  void dos(std::string& out, std::string_view text) const;
  void absent(std::string& out) const;
  FindFormat format_;
  bool shown_;
  ScreenCharset charset_;
};

// What one catalogue's items gave: the records (unless only the missing
// are asked for) and, for each DAT, the entries known.
struct DatMatches {
  std::string text;
  std::vector<std::vector<uint32_t>> known;  // by DAT, entry numbers
};

void match_items(const DatShelf& shelf, const std::vector<DatItem>& items,
                 const std::string& catalogue, const DatRecordWriter& writer, bool records,
                 DatMatches& out);

// The entries of every DAT nothing known covers, set by set in each DAT's
// order; `found` by DAT and entry.
void write_missing(const DatShelf& shelf, const std::vector<std::vector<bool>>& found,
                   const DatRecordWriter& writer,
                   const std::function<void(const std::string&)>& write);

}  // namespace disklore
