#pragma once
// The archive library's side of disklore-unpack: an archive read through
// the library, its bytes asked of the program frame by frame (the helper
// holds no file), its members listed and their data read. Only the formats
// and filters of unpack::Formats are switched on, so that the library
// never takes a ZIP, an LZH or a lone compressed file for one of its own,
// and never runs a program. The LHA reader serves only to decode the data
// of one LZH member at a time, its own header and data shown to it alone.

#include <archive.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/archives/unpack_protocol.h"

namespace disklore::unpack_helper {

using archives::unpack::Formats;
using archives::unpack::Status;

// The archive's bytes, asked of the program through `in` and `out`.
struct Remote {
  int in = 0, out = 1;
  uint64_t length = 0;
  uint64_t at = 0;
  bool lost = false;  // the program answered nonsense or went away
  std::vector<uint8_t> block;
};

struct Closer {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<struct archive, Closer>;

struct ListWanted {
  uint32_t most_members = 0;
  uint32_t head_bytes = 0;
  uint32_t diz_bytes = 0;
};

// The archive the last request opened, and where its reading stands.
class Reading {
 public:
  Reading(int in, int out) : in_(in), out_(out) {}
  // Each member as a kMember frame written to the program; the status.
  Status list(uint64_t length, Formats formats, const ListWanted& wanted, std::string* why);
  // `count` bytes of member `index` from `offset` on, as kData frames.
  Status read(uint64_t length, Formats formats, bool afresh, uint32_t index, uint64_t offset,
              uint64_t count, std::string* why);
  // The program went away or answered nonsense: nothing more to do.
  bool lost() const { return remote_ && remote_->lost; }

 private:
  Status open(uint64_t length, Formats formats, std::string* why);
  Status skip_to(uint32_t index, std::string* why);
  int in_, out_;
  std::unique_ptr<Remote> remote_;
  Archive archive_;
  bool reading_ = false;          // at a member's data (not a listing)
  uint32_t index_ = 0;            // the member whose data comes next
  uint64_t place_ = 0;            // of its data
  std::optional<uint64_t> size_;  // the member's, when the archive says
};

}  // namespace disklore::unpack_helper
