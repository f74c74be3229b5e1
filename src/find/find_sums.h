#pragma once
// The find's checksum criteria and the checksums of one catalogue as its
// scan meets its files.
//
// --crc32, --md5 and --sha1 each ask for that checksum, known and equal;
// --same-as gives the three of a local file and its size: a file of the
// same size matches on its SHA-1 when it has one, else on its MD5, else
// on its CRC32, whatever its name. A disk's images match the same way, and
// are reported by the disk they were read from.
//
// A search keeps no records, so the checksums file (storage/sum_file.h)
// is matched to the files as the scan gives them: its lines are held by
// key, and the n-th file of a key takes the key's n-th line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/checksums.h"
#include "database/database.h"
#include "lineio/stream_io.h"
#include "storage/sum_file.h"

namespace disklore {

struct SumCriteria {
  Sums given;                // --crc32, --md5, --sha1: each known one must agree
  std::optional<Sums> same;  // --same-as: the local file's three
  uint64_t same_size = 0;    // and its size
  bool any() const { return given.any() || same.has_value(); }
};

// Whether a file or image with checksums `s` (none: null) and size `size`
// meets the criteria; true when there are none.
bool sums_match(const SumCriteria& c, const Sums* s, uint64_t size);

// The checksums file of one catalogue, read before its scan.
class CatalogueSums {
 public:
  // Reads the lines; those of a wrong form are noted.
  void read(Reader& in);
  // Once the catalogue's disks and paths are known (`db` holds them).
  void begin(const Database& db);
  // The checksums of the next file the scan meets, by its fixed part; none
  // when its line has none or it has no line.
  const Sums* take(const FileRec& fixed);
  // The images of disk `d`, as the lines gave them.
  const DiskImages& images(uint16_t d) const;
  // After the scan, every file of the catalogue having gone through take():
  // the lines no record took are noted.
  void finish();

  bool damaged() const { return dropped_ > 0; }
  // The notices, "GAMES.DIR.SUM line 7: ..." for `file`, in line order.
  std::vector<std::string> notices(const std::string& file) const;

 private:
  // A file line: its key's bytes in keys_, its checksums, and the next line
  // of the same key. The lines of a catalogue are held at once, so each is
  // kept in a few dozen bytes beside its key's.
  struct Line {
    uint32_t key_at = 0, key_size = 0;
    Sums sums;
    uint64_t line = 0;
    uint32_t next = kNone;  // of the same key, in the file's order
    bool taken = false;
  };
  static constexpr uint32_t kNone = UINT32_MAX;
  struct ImageLine {
    std::string disk;
    size_t nth = 0;  // among the disks of its name
    ImageSums image;
    uint64_t line = 0;
  };
  std::string_view key_of(const Line& l) const { return {keys_.data() + l.key_at, l.key_size}; }
  // The slot of the first line of `key`: its own, or the empty one where it
  // would go.
  size_t slot(std::string_view key, uint64_t hash) const;
  void index();
  void note(uint64_t line, std::string why);
  std::string keys_;
  std::vector<Line> lines_;
  // By key, its first line not yet taken (or its last, taken); kNone empty.
  std::vector<uint32_t> slots_;
  std::vector<ImageLine> image_lines_;
  std::vector<DiskImages> images_;  // by disk
  SumRecords records_;
  std::vector<SumNotice> notices_;  // the first kSumNoticesKept, by line
  uint64_t dropped_ = 0;
};

}  // namespace disklore
