#pragma once
// A DAT file as the collectors download it: the XML form or the text
// form, told apart by their first bytes, either of them alone or the one
// DAT inside a ZIP archive (stored or deflated, read as it inflates). The
// file is read in pieces and never held whole; what it holds is its
// entries alone.

#include <cstdint>
#include <string>

#include "dat/dat.h"
#include "platform/host/media/medium.h"

namespace disklore::dat {

// The most bytes of DAT text read, inflated ones too: beyond it the file
// is refused as no DAT.
inline constexpr uint64_t kMostDatBytes = uint64_t{2} << 30;

// Reads the DAT `file` (named `path` in messages) into `dat`. False, with
// `why` naming the file and the line of the fault ("games.dat line 12: the
// crc of ... is not 8 hex digits"), when it is no DAT, damaged or refused;
// `dat` then holds nothing.
[[nodiscard]] bool read_dat(media::Medium& file, const std::string& path, Dat& dat,
                            std::string* why);

// The same from bytes in memory (the fuzz targets and the tests).
[[nodiscard]] bool read_dat_bytes(const std::string& bytes, const std::string& path, Dat& dat,
                                  std::string* why);

}  // namespace disklore::dat
