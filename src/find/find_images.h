#pragma once
// The disk images a checksum criterion finds: each reported with the disk
// read from it, after the files of its catalogue. In the listing,
//   CATALOGUE  image NAME  SIZE bytes  disk DISK
// and in CSV and JSON a record of the file records' fields with the disk,
// the image's name and size, the path empty and the rest empty (null in
// JSON), so that the columns stay the files'.

#include <string>

#include "database/database.h"
#include "find/find_options.h"
#include "find/find_sums.h"
#include "platform/screen_text.h"

namespace disklore {

std::string image_hits(const FindOptions& o, bool shown, ScreenCharset charset,
                       const std::string& catalogue, const Database& db, const CatalogueSums& sums);

}  // namespace disklore
