// Feeds arbitrary bytes to the readers of packed discs and images: a ZIP
// that may hold a disc's set (its sheet then opened among its members), an
// xz file unpacked as it is read, a bzip2 file unpacked whole. Whatever the
// bytes say, opening them and reading the disk must stay within the bounds
// and end. The seeds were made by zip (a CUE sheet and its BIN), xz and
// bzip2.

#include <string>
#include <utility>

#include "fuzz_medium.h"
#include "platform/host/media/ccd.h"
#include "platform/host/media/cue.h"
#include "platform/host/media/mds.h"
#include "platform/host/media/xz_bzip2.h"
#include "platform/host/media/zip.h"

namespace {

namespace media = disklore::media;

// A disk unpacked as it is read is read at its head, and all over only
// when it is small: a reader far into a large one unpacks all before it.
void read_streamed(media::Medium& disk) {
  if (disk.length() <= (8u << 20))
    fuzz::read_disk(disk, 64 << 10, 2048);
  else
    fuzz::read_disk(disk, 64 << 10, 2048 * 7);
}

void open_set(const uint8_t* data, size_t size) {
  media::Beside next;
  std::string why;
  std::unique_ptr<media::Medium> sheet =
      media::open_zip_in(fuzz::medium_of(data, size), &next, &why);
  if (!sheet || !next.members) return;
  std::unique_ptr<media::Medium> disk;
  if (media::is_cue(*sheet))
    disk = media::open_cue(std::move(sheet), &next, &why);
  else if (media::is_ccd(*sheet))
    disk = media::open_ccd(std::move(sheet), &next, &why);
  else if (media::is_mds(*sheet))
    disk = media::open_mds(std::move(sheet), &next, &why);
  if (disk) read_streamed(*disk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = fuzz::medium_of(data, size);
  std::string why;
  if (media::is_zip(*file)) open_set(data, size);
  if (media::is_xz(*file))
    if (auto disk = media::open_xz(fuzz::medium_of(data, size), &why)) read_streamed(*disk);
  if (media::is_bzip2(*file))
    if (auto disk = media::open_bzip2(std::move(file), &why, fuzz::small_limits()))
      fuzz::read_all_or_trap(*disk);
  return 0;
}
