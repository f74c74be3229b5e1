#include "storage/record_codec.h"

#include <cstring>

#include "platform/byte_order.h"

namespace disklore {

DiskFixed encode_disk_fixed(const DiskRec& d) {
  DiskFixed b{};
  put_le32(&b[0], d.total);
  put_le32(&b[4], d.free);
  put_le16(&b[8], d.nfiles);
  put_le16(&b[10], d.nsubdirs);
  put_le16(&b[12], d.indexed);
  b[14] = static_cast<uint8_t>(d.bootable);
  return b;
}

void decode_disk_fixed(const DiskFixed& b, DiskRec* d) {
  d->total = get_le32(&b[0]);
  d->free = get_le32(&b[4]);
  d->nfiles = get_le16(&b[8]);
  d->nsubdirs = get_le16(&b[10]);
  d->indexed = get_le16(&b[12]);
  d->bootable = static_cast<char>(b[14]);
}

// The name and extension fields go out as held, bytes after the terminator
// included, so a record read from a file is written back unchanged.
FileFixed encode_file_fixed(const FileRec& f) {
  FileFixed b{};
  std::memcpy(&b[0], f.name.data(), 9);
  std::memcpy(&b[9], f.ext.data(), 4);
  put_le16(&b[13], f.date);
  put_le16(&b[15], f.time);
  put_le32(&b[17], static_cast<uint32_t>(f.size));
  put_le16(&b[21], f.disk);
  put_le16(&b[23], f.subdir);
  return b;
}

// A name or extension of 9 or 4 characters with no terminator in its field
// is cut at the field's last byte, so that it is always a string.

}  // namespace disklore
