#pragma once
// A VMDK virtual disk: the monolithic sparse extent, plain or
// stream-optimised (compressed grains), as the disk it holds.
//
// Sparse extent header (sector 0, little-endian; a stream-optimised file
// may carry the real one in its footer):
//
//   00h  4  magic "KDMV"
//   04h  4  version: 1 to 3
//   08h  4  flags: bit 0 newline test, bit 1 redundant grain tables, bit 2
//           zeroed-grain entries, bit 16 compressed grains, bit 17 markers
//   0Ch  8  capacity of the disk in sectors of 512 bytes
//   14h  8  grain size in sectors
//   1Ch  8  sector of the embedded descriptor (0: none)
//   24h  8  its length in sectors
//   2Ch  4  grain table entries per grain table (512)
//   30h  8  sector of the redundant grain directory
//   38h  8  sector of the grain directory; FFFFFFFFFFFFFFFFh: in the footer
//   40h  8  overhead: sectors before the first grain
//   48h  1  unclean shutdown
//   49h  4  newline test bytes: 0Ah 20h 0Dh 0Ah
//   4Dh  2  compression: 0 none, 1 deflate
//
// The grain directory holds one 32-bit sector number of a grain table for
// each (entries per table x grain size) sectors of the disk, 0 for a table
// never written; a grain table one 32-bit sector number of a grain for each
// grain, 0 for a grain never written and 1 for a zeroed one, both reading
// as zeros. A compressed grain starts at its sector: with markers, its disk
// sector (8 bytes) and the length of its data (4 bytes), then the deflated
// grain (zlib or raw deflate); without markers, the deflated grain alone.
// A metadata marker is a sector: 8 bytes of sector count, 4 zero bytes, 4
// bytes of type (0 end of stream, 1 grain table, 2 grain directory, 3
// footer). A footer is its marker sector and a copy of the header, followed
// by the end-of-stream marker as the file's last sector.
//
// A VMDK that is only a text descriptor ("# Disk DescriptorFile") keeps
// its data in other files and is not read; nor is a sparse extent whose
// descriptor names a parent disk.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as a VMDK: a sparse extent header or a descriptor.
bool is_vmdk(Medium& file);

// The disk inside the VMDK `file`; none, with `why` set, when it cannot be
// read at all (a damaged header, data in other files, a parent needed).
std::unique_ptr<Medium> open_vmdk(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
