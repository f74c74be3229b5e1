#pragma once
// The long names of a CD-ROM's files, as its Joliet tree records them.
//
// The Joliet tree is a second directory tree of the same files, named in
// UCS-2 (big-endian) up to 64 characters; its file records point at the
// same data as the primary tree's. So a file's Joliet name is found by
// where its data begins, whatever the two trees call their directories.
// A file with no data (whose place may be shared with others) and a place
// two Joliet files share (hard links) give no name.
//
// The tree is read once per opening of the image, each directory once (a
// directory met again by another path is not read again), to at most
// 65536 directories and 64 MiB of records, 128 levels deep.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/host/iso/iso_image.h"

namespace disklore::iso {

class JolietNames {
 public:
  // The names of the Joliet tree at `root` on `image`.
  static std::shared_ptr<const JolietNames> read(const Image& image, const Extent& root);

  // The Joliet name, in code page 437, of the file whose data begins at
  // `offset`; none when there is none or more than one.
  const std::string* name_at(uint64_t offset) const;

  // A recorded Joliet identifier in code page 437, without its version.
  static std::string plain(std::string_view id);

 private:
  std::unordered_map<uint64_t, std::string> names_;  // empty: more than one
};

}  // namespace disklore::iso
