#pragma once
// The sort of the files found across catalogues, by the S command's keys
// compared as filecmp compares them, each file's disk name and path looked
// up in its own catalogue. Files equal by every key keep the order of the
// inputs and of their catalogues.

#include <cstdint>
#include <vector>

#include "database/database.h"
#include "reports/report_state.h"

namespace disklore {

struct FoundFile {
  const Database* db;
  const FileRec* file;
  uint32_t catalogue;  // the input's number
  uint16_t index;      // the file's number in its catalogue
  FileStamp stamp;     // as the selection decoded it
};

void sort_found(std::vector<FoundFile>& found, const SortKeys& keys);

}  // namespace disklore
