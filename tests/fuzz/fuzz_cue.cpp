// Feeds arbitrary bytes to the readers of CD sheets and raw sectors: as a
// CUE sheet, a CloneCD descriptor and a BIN given alone. Parsing a sheet
// of any lines must end within its bounds; opening one with no folder
// opens no file; a raw disc's reads stay inside the bytes.

#include <string>
#include <string_view>

#include "fuzz_medium.h"
#include "platform/host/media/ccd.h"
#include "platform/host/media/cue.h"
#include "platform/host/media/raw_cd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace media = disklore::media;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const media::CueSheet sheet = media::parse_cue(text);
  for (const media::CueTrack& t : sheet.tracks)
    if (t.file >= sheet.files.size()) __builtin_trap();
  (void)media::parse_ccd(text);
  std::string why;
  if (media::is_cue(*fuzz::medium_of(data, size)) &&
      media::open_cue(fuzz::medium_of(data, size), nullptr, &why))
    __builtin_trap();  // a sheet with no folder opens nothing
  if (media::is_ccd(*fuzz::medium_of(data, size)) &&
      media::open_ccd(fuzz::medium_of(data, size), nullptr, &why))
    __builtin_trap();
  auto file = fuzz::medium_of(data, size);
  if (media::is_raw_cd(*file))
    if (auto disk = media::open_raw_cd(std::move(file), &why))
      fuzz::read_disk(*disk, 64 << 10, 2048);
  return 0;
}
