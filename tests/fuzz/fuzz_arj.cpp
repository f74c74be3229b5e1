// Feeds arbitrary bytes to the ARJ archive reader (fuzz_archive.h). The seeds
// were made by arj.

#include "fuzz/fuzz_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_archive(data, size, disklore::archives::Format::kArj);
}
