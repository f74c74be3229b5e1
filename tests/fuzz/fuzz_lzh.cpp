// Feeds arbitrary bytes to the LZH archive reader (fuzz_archive.h). The seeds
// were made by lha (header levels 0, 1 and 2).

#include "fuzz/fuzz_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_archive(data, size, disklore::archives::Format::kLzh);
}
