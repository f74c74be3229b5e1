#include "indexing/keyread.h"

namespace disklore {

int read_key(Console& con, Echo echo) {
  int b = echo == Echo::kYes ? con.read_echo() : con.read_noecho();
  if (b == 0) con.read_noecho();
  return b;
}

}  // namespace disklore
