#pragma once
// A qcow2 virtual disk (versions 2 and 3) as the disk it holds.
//
// Header (offset 0, big-endian):
//
//   00h  4  magic "QFI" FBh
//   04h  4  version: 2 or 3
//   08h  8  offset of the backing file's name (0: none)
//   10h  4  its length
//   14h  4  cluster bits: a cluster is 1 << bits bytes, 9 to 21
//   18h  8  size of the disk in bytes
//   20h  4  encryption: 0 none
//   24h  4  L1 table entries
//   28h  8  L1 table offset
//   30h  8  refcount table offset (not needed to read)
//   38h  4  refcount table clusters
//   3Ch  4  snapshots
//   40h  8  snapshot table offset
//  version 3:
//   48h  8  incompatible features: bit 0 dirty, bit 1 corrupt, bit 2
//           external data file, bit 3 compression other than deflate, bit 4
//           extended L2 entries; any other bit unknown
//   50h  8  compatible features
//   58h  8  auto-clear features
//   60h  4  refcount order
//   64h  4  header length (at least 104)
//   68h  1  compression type (0 deflate), when the header is that long
//
// A guest offset splits into an L1 index, an L2 index and an offset in the
// cluster. An L1 entry holds the offset of an L2 table in bits 9-55 (0: the
// whole range never written); an L2 table is one cluster of entries of 8
// bytes (16 with extended L2 entries). An L2 entry's bit 63 says the
// cluster is not shared (no matter for reading) and bit 62 that it is
// compressed. A plain entry holds the cluster's offset in bits 9-55 (0:
// never written) and, in version 3, bit 0 for a cluster of zeros. A
// compressed entry holds, below bit 62 - (cluster bits - 8), the byte
// offset of raw deflate data and, above it, the number of 512-byte sectors
// it covers beyond the first. An extended entry adds 64 bits for the 32
// subclusters: bit i says subcluster i is written, bit 32 + i that it
// reads as zeros. Never-written data reads as zeros.
//
// Images that need something besides the file (a backing file, an external
// data file, a key) are not read.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as a qcow2 image (its magic).
bool is_qcow2(Medium& file);

// The disk inside the qcow2 image `file`; none, with `why` set, when it
// cannot be read at all (a damaged header, a backing file, encryption).
std::unique_ptr<Medium> open_qcow2(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
