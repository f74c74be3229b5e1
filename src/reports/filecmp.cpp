#include "reports/file_compare.h"
#include "reports/sorting.h"

namespace disklore {

int filecmp(const Database& db, const SortKeys& keys, uint16_t a, uint16_t b) {
  return file_compare::files(db, keys, a, b);
}

}  // namespace disklore
