#pragma once
// Disk images compressed by xz and bzip2 (IMAGE.IMG.XZ, IMAGE.ISO.BZ2),
// read with the field's own libraries, liblzma and libbz2, each opened
// when a file of its kind is first read (loaded_library.h), never at
// start-up.
//
// xz: streams one after another, each
//   0     6  signature FDh "7zXZ" 00h, then the stream flags and CRC-32
//            ... blocks, then the index (each block's sizes)
//   end-12 12  footer: CRC-32, backward size (the index's, in 4-byte
//              units, less one), flags, "YZ"
// with zero bytes in fours between and after them. The indexes give the
// image's length before any of it is unpacked, so the image is unpacked
// only as far as it is read (stream_medium.h).
//
// bzip2: "BZh", the block size '1' to '9', then the first block's or the
// end's magic; streams may follow one another. bzip2 keeps no length: the
// image is unpacked whole when it is opened, in memory or an unnamed
// scratch file, bounded as a gzip file is.
//
// A damaged or cut stream is a damaged disk: an xz image's reads past the
// damage fail; a bzip2 image is what came before the damage when that is
// at least 64 KiB, else no disk.

#include <memory>
#include <string>

#include "platform/host/media/inflate_stream.h"
#include "platform/host/media/medium.h"

namespace disklore::media {

bool is_xz(Medium& file);
std::unique_ptr<Medium> open_xz(std::unique_ptr<Medium> file, std::string* why);

bool is_bzip2(Medium& file);
std::unique_ptr<Medium> open_bzip2(std::unique_ptr<Medium> file, std::string* why);
std::unique_ptr<Medium> open_bzip2(std::unique_ptr<Medium> file, std::string* why,
                                   const InflateLimits& limits);

}  // namespace disklore::media
