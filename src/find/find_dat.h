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
  // For an image, its disk's number + 1: the images of one disk (the
  // image as the sets hold it, its container, the data SHA-1 of a
  // compressed CD) come one after another, and when one of them is known
  // the others are its packing, not unknown dumps of their own.
  uint32_t image_disk = 0;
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

// Matches one catalogue's items as they come, into `out`: a file at once,
// the images of one disk once the last of them is there.
class DatMatcher {
 public:
  DatMatcher(const DatShelf& shelf, const std::string& catalogue, const DatRecordWriter& writer,
             bool records, DatMatches& out);
  // The item's texts need last only for the call.
  void add(const DatItem& it);
  void finish();

 private:
  void run(const DatItem* items, size_t n);
  const DatShelf& shelf_;
  const std::string& catalogue_;
  const DatRecordWriter& writer_;
  bool records_;
  DatMatches& out_;
  std::vector<DatItem> images_;  // of one disk, waiting for its last
  std::deque<std::string> image_names_;
  std::vector<uint32_t> found_;
  std::vector<bool> known_;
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
