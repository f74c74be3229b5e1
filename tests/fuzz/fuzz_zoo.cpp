// Feeds arbitrary bytes to the ZOO archive reader (fuzz_archive.h). The seeds
// were built by the archive fixture script from the published layout of
// the format (Debian has no archiver for it).

#include "fuzz/fuzz_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_archive(data, size, disklore::archives::Format::kZoo);
}
