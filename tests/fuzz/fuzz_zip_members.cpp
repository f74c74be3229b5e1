// Feeds arbitrary bytes to the ZIP archive reader that lists members as
// files (fuzz_archive.h). The seeds were made by zip.

#include "fuzz/fuzz_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_archive(data, size, disklore::archives::Format::kZip);
}
