#pragma once
// A disc packed in an archive as its set of files (a ZIP or 7z of a CUE
// sheet and its BINs, of a CloneCD descriptor and its image, of an Alcohol
// descriptor and its .mdf): the sheet is found among the members by its
// content, and opens its files among the members beside it (beside.h), so
// that the archive is that disc.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/host/media/beside.h"
#include "platform/host/media/medium.h"

namespace disklore::media {

// Members larger than this are no sheet, and no more than kMostSheetLooks
// members are looked at.
inline constexpr uint64_t kMostSheetBytes = uint64_t{64} * 1024;
inline constexpr size_t kMostSheetLooks = 64;

// The sheet among `members` (of the sizes in `sizes`, one for each path):
// the first in the archive's order whose content is a CUE sheet, a
// CloneCD or an Alcohol descriptor, opened, with where it lies in `*at`;
// none when there is none.
std::unique_ptr<Medium> open_sheet_member(const std::shared_ptr<ArchiveFiles>& members,
                                          const std::vector<uint64_t>& sizes, Beside* at);

}  // namespace disklore::media
