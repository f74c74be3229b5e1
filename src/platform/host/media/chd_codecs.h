#pragma once
// The codecs of a CHD image's hunks, each turning one compressed hunk into
// the hunk's bytes:
//
//   zlib  raw deflate (zlib)
//   lzma  raw LZMA1, no header and no end mark: lc 3, lp 0, pb 2, a
//         dictionary as large as the hunk (liblzma)
//   huff  the bytes in a static Huffman code of 256 symbols (ours)
//   flac  a byte 'L' or 'B' (the samples' byte order), then FLAC frames
//         of 16-bit stereo at 44.1 kHz with no stream header, blocks of
//         a quarter of the hunk halved down to at most 2048 samples
//         (libFLAC)
//   cdlz, cdzl  a CD hunk of frames of 2352 bytes of sector data and 96
//         of subcode: one bit a frame (bit k of byte k / 8) for the
//         sectors whose sync and ECC were taken out, to be made again;
//         the sector data's compressed length (2 bytes, 3 for hunks of
//         64 KB or more); the sector data in LZMA (cdlz) or deflate
//         (cdzl), then the subcode in deflate
//   cdfl  a CD hunk's sector data as FLAC (big-endian samples, blocks of
//         a quarter of it halved down to at most 2352 samples), then the
//         subcode in deflate from the byte after the last frame
//
// liblzma and libFLAC are opened when a codec that needs them is made.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace disklore::media {

class ChdCodec {
 public:
  virtual ~ChdCodec() = default;
  // Decodes the `n` bytes at `in` into exactly `out_n` bytes at `out`;
  // false when they are damaged or make another number of bytes.
  [[nodiscard]] virtual bool decode(const uint8_t* in, size_t n, uint8_t* out, size_t out_n) = 0;
};

// The four-character tag of a codec as a header holds it.
constexpr uint32_t chd_tag(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}

// The libraries the codecs open, by their sonames: the build's own unless
// told otherwise.
struct ChdLibraries {
  const char* lzma;
  const char* flac;
};
ChdLibraries chd_libraries();

// The codec of `tag`; none, with `why` set, for a codec this program does
// not have (zstd, the A/V codec) or whose library is missing.
std::unique_ptr<ChdCodec> make_chd_codec(uint32_t tag, std::string* why,
                                         const ChdLibraries& libraries = chd_libraries());

// The CD-ROM sector's ECC (P and Q parity over its header and data, the
// header taken as zeros in mode 2) computed again into its bytes 81Ch-92Fh.
void make_cd_ecc(uint8_t* sector);

}  // namespace disklore::media
