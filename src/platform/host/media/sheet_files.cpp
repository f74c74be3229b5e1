#include "platform/host/media/sheet_files.h"

#include <sys/stat.h>

#include <memory>

#include "platform/host/media/archive_set.h"
#include "platform/host/media/beside.h"
#include "platform/host/media/ccd.h"
#include "platform/host/media/cue.h"
#include "platform/host/media/file_medium.h"
#include "platform/host/media/mds.h"

namespace disklore::media {

std::vector<std::string> files_of_sheet(const std::string& path) {
  // Only a small regular file is looked into: a device is never opened
  // here (a diskette drive would spin), nor a large image read.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) > kMostSheetBytes)
    return {};
  std::unique_ptr<Medium> file = open_file_medium(path, Access::kRead);
  if (!file || file->length() > kMostSheetBytes) return {};
  std::string bytes(static_cast<size_t>(file->length()), '\0');
  if (!file->read(0, bytes.data(), bytes.size())) return {};
  const std::unique_ptr<Medium> sheet = make_memory_medium(bytes);
  const Beside at = beside_of(path);
  std::vector<std::string> names;
  if (is_cue(*sheet)) {
    names = parse_cue(bytes).files;
  } else if (is_ccd(*sheet)) {
    names = {ccd_file_name(at.own_name, ".img"), ccd_file_name(at.own_name, ".sub")};
  } else if (is_mds(*sheet)) {
    // A descriptor whose tracks do not read still has its .mdf beside it,
    // of its own base name.
    const MdsLayout layout = parse_mds(bytes);
    if (layout.tracks.empty()) names.push_back(mdf_name("*.mdf", at.own_name));
    for (const MdsTrack& t : layout.tracks)
      names.push_back(mdf_name(t.file.empty() ? "*.mdf" : t.file, at.own_name));
  }
  std::vector<std::string> paths;
  for (const std::string& n : names)
    if (std::string p = path_beside(at, n); !p.empty()) paths.push_back(std::move(p));
  return paths;
}

}  // namespace disklore::media
