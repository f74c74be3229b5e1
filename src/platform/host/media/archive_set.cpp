#include "platform/host/media/archive_set.h"

#include <string>

#include "platform/host/media/ccd.h"
#include "platform/host/media/cue.h"
#include "platform/host/media/mds.h"

namespace disklore::media {

std::unique_ptr<Medium> open_sheet_member(const std::shared_ptr<ArchiveFiles>& members,
                                          const std::vector<uint64_t>& sizes, Beside* at) {
  const std::vector<std::string>& paths = members->paths();
  size_t looks = 0;
  for (size_t k = 0; k < paths.size() && k < sizes.size() && looks < kMostSheetLooks; ++k) {
    if (sizes[k] == 0 || sizes[k] > kMostSheetBytes) continue;
    ++looks;
    std::unique_ptr<Medium> m = members->open(k);
    // Held in memory: a sheet is read whole, more than once.
    std::string bytes(static_cast<size_t>(m ? m->length() : 0), '\0');
    if (!m || !m->read(0, bytes.data(), bytes.size())) continue;
    std::unique_ptr<Medium> sheet = make_memory_medium(std::move(bytes));
    if (!is_cue(*sheet) && !is_ccd(*sheet) && !is_mds(*sheet)) continue;
    const size_t slash = paths[k].rfind('/');
    at->folder = slash == std::string::npos ? "" : paths[k].substr(0, slash + 1);
    at->own_name = paths[k].substr(slash == std::string::npos ? 0 : slash + 1);
    at->members = members;
    return sheet;
  }
  return nullptr;
}

}  // namespace disklore::media
