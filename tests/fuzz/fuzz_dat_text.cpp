// Arbitrary bytes as a DAT in the text form: its blocks, words and quoted
// texts read or refused.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_dat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The XML form and ZIP files are the other target's.
  const size_t first = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (first != std::string::npos && (bytes[first] == '<' || bytes.compare(0, 2, "PK") == 0))
    return 0;
  disklore::fuzz::check_dat(bytes);
  return 0;
}
