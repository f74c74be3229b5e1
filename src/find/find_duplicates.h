#pragma once
// The files kept more than once across catalogues: the same name,
// extension, size, date and time on more than one disk of any catalogue
// (a disk of one catalogue and a disk of the same name in another are two
// disks), as the export's duplicates report finds them within one. Each
// catalogue gives the keys of its selected files and the names of its
// disks and paths; the catalogue itself is let go.

#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/checksums.h"
#include "database/database.h"
#include "export/copy_groups.h"
#include "find/find_options.h"
#include "platform/screen_text.h"

namespace disklore {

// The selected files of one catalogue, each with its key (copy_groups.h)
// and its disk and path.
struct CatalogueCopies {
  std::vector<KeyedCopy> copies;
  std::vector<std::string> disks, paths;  // the 11-character names; paths as held ("Root")
  // The SHA-1s of the copies that have one, by their place in `copies`:
  // numbered when the shelf's copies take them.
  std::vector<std::pair<uint32_t, std::array<uint8_t, 20>>> sha1s;
  void add(const Database& db, uint16_t file, const Sums* sums = nullptr);
  void keep_places(const Database& db);
};

class Duplicates {
 public:
  // `by_content`: the files of one SHA-1 whatever their names
  // (copy_groups.h); the copies without one are let go as they come.
  explicit Duplicates(bool by_content = false) : by_content_(by_content), summed_(by_content) {}
  // Each input in turn, read or not: its copies are taken and let go from
  // `c`, which keeps its places.
  void add(const std::string& catalogue, CatalogueCopies c);
  // Leaves out the copies of the inputs marked, by their number in the
  // order they were added.
  void leave_out(const std::vector<bool>& inputs);
  // The groups, most bytes wasted first: CSV and JSON as the export writes
  // them, each copy with its catalogue before its disk; the listing a line
  // for each group and the F listing's line for each copy. Handed to
  // `write` a piece at a time, so that the report is never held whole.
  void report(FindFormat format, bool shown, ScreenCharset charset,
              const std::function<void(const std::string&)>& write);

 private:
  // A catalogue's disk names and paths, each by its number in the table of
  // the names of every catalogue's, which a shelf of like catalogues shares.
  struct Places {
    std::vector<uint32_t> disks, paths;
  };
  uint32_t name_number(std::string&& name);
  template <class Copy>
  const std::string& disk_of(const Copy& c) const {
    return names_[places_[c.catalogue].disks[c.disk]];
  }
  template <class Copy>
  const std::string& path_of(const Copy& c) const {
    return names_[places_[c.catalogue].paths[c.subdir]];
  }
  // The copies held so far go to the form with a SHA-1, block by block.
  void take_sums();
  template <class Copy>
  void report_of(std::deque<Copy>& copies, FindFormat format, bool shown, ScreenCharset charset,
                 const std::function<void(const std::string&)>& write);
  bool by_content_;
  Sha1Numbers sha1s_;
  CopyNames file_names_;
  std::vector<std::string> catalogues_;
  std::vector<Places> places_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, uint32_t> numbers_;  // of names_
  // The shelf's copies, in blocks (never copied whole as they grow):
  // without a SHA-1 until a catalogue gives one, then with.
  bool summed_;
  std::deque<ShelfCopy> copies_;
  std::deque<SummedShelfCopy> summed_copies_;
};

}  // namespace disklore
