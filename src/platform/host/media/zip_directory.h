#pragma once
// The central directory of a ZIP archive (its records are described in
// zip.h): the members a reader may pick from, read with every size and
// offset held to the file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::media {

struct ZipEntry {
  bool directory = false;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t uncompressed = 0;
  uint64_t local_header = 0;  // offset in the file
};

// More entries than this are not looked at.
inline constexpr uint64_t kMostZipEntries = 65536;

// The members of the archive `file`, in the directory's order; none, with
// `why` set, when its end records or its directory are missing or damaged,
// or it is split over several disks.
std::optional<std::vector<ZipEntry>> read_zip_directory(Medium& file, std::string* why);

}  // namespace disklore::media
