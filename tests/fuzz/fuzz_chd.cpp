// Feeds arbitrary bytes to the CHD reader: as a whole image (its header,
// map and track list decoded, then its disk read wherever it claims to
// be), and, past a first byte that picks one, as a hunk of each codec
// (the map's CRC would keep most mutants of an image from its hunks).
// The seeds are small images made by chdman: a CD from a small ISO, and a
// 1 MB FAT12 disk with all four hard-disk codecs, with Huffman alone and
// with none.

#include <array>
#include <string>
#include <vector>

#include "fuzz_medium.h"
#include "platform/host/media/chd.h"
#include "platform/host/media/chd_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace media = disklore::media;
  std::string why;
  auto file = fuzz::medium_of(data, size);
  if (media::is_chd(*file))
    if (auto disk = media::open_chd(std::move(file), &why)) fuzz::read_disk(*disk, 64 << 10, 2048);
  if (size == 0) return 0;
  constexpr std::array<uint32_t, 7> kCodecs{media::chd_tag("zlib"), media::chd_tag("lzma"),
                                            media::chd_tag("huff"), media::chd_tag("flac"),
                                            media::chd_tag("cdzl"), media::chd_tag("cdlz"),
                                            media::chd_tag("cdfl")};
  auto codec = media::make_chd_codec(kCodecs[data[0] % kCodecs.size()], &why);
  if (!codec) return 0;
  std::vector<uint8_t> hunk(2448 * 8);  // a CD's hunk; a multiple of a stereo sample
  (void)codec->decode(data + 1, size - 1, hunk.data(), hunk.size());
  return 0;
}
