#pragma once
// A gzip-compressed disk image (IMAGE.IMG.GZ). A file shown to hold one
// member alone (gzip_stream.h) is unpacked only as far as it is read, its
// length from its trailer; any other (joined members, or a file that
// cannot be shown to be one member) is decompressed whole, in memory or,
// when large, in an unnamed scratch file. A file of one member followed
// by junk whose last four bytes pass for its length unpacks as read too,
// and is a damaged disk if that length is wrong.
//
// Byte table of a gzip member (little-endian); members may follow one
// another, and their data then joins into one image:
//
//   0   2  signature 1Fh 8Bh
//   2   1  method: 08h (deflate)
//   3   1  flags: 02h header CRC, 04h extra field, 08h name, 10h comment
//   4   4  modification time
//   8   1  extra flags
//   9   1  operating system
//  10      the optional fields the flags announce, then the deflate data
//  end-8   4  CRC-32 of the member's decompressed data
//  end-4   4  its length, mod 2^32
//
// A damaged or cut file gives the part of the image before the damage when
// that part is at least 64 KiB (the rest of the disk then reads as
// unreadable sectors); a smaller part is no disk.

#include <memory>
#include <string>

#include "platform/host/media/inflate_stream.h"
#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as a gzip file: the signature and deflate method.
bool is_gzip(Medium& file);

// The disk inside the gzip file `file`; none, with `why` set, when it
// cannot be read (damaged at once, too large to decompress).
std::unique_ptr<Medium> open_gzip(std::unique_ptr<Medium> file, std::string* why);
std::unique_ptr<Medium> open_gzip(std::unique_ptr<Medium> file, std::string* why,
                                  const InflateLimits& limits);

}  // namespace disklore::media
