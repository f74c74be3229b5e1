// Arbitrary bytes as a DAT in the XML form (or a ZIP file holding one):
// read through expat or refused, entity declarations and all.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_dat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The text form is the other target's.
  const size_t first = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (first != std::string::npos && bytes[first] != '<' && bytes.compare(0, 2, "PK") != 0) return 0;
  disklore::fuzz::check_dat(bytes);
  return 0;
}
