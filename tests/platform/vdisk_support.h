#pragma once
// Helpers for the virtual-disk tests: fixture files as bytes, numbers
// patched into them in either byte order, and a whole disk read back
// through a reader in steps, each step's bytes compared with the disk the
// converting tool was given.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "platform/host/media/file_medium.h"
#include "platform/host/media/medium.h"

namespace disklore::vdisktest {

inline std::string fixture_path(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/" + name;
}

inline std::string fixture_bytes(const std::string& name) {
  std::ifstream in(fixture_path(name), std::ios::binary | std::ios::ate);
  std::string bytes(in ? static_cast<size_t>(in.tellg()) : 0, '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline std::unique_ptr<media::Medium> fixture_medium(const std::string& name) {
  return media::open_file_medium(fixture_path(name), media::Access::kRead);
}

inline void put_be32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
inline void put_be64(std::string& s, size_t at, uint64_t v) {
  put_be32(s, at, static_cast<uint32_t>(v >> 32));
  put_be32(s, at + 4, static_cast<uint32_t>(v));
}
inline void put_le32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
inline void put_le64(std::string& s, size_t at, uint64_t v) {
  put_le32(s, at, static_cast<uint32_t>(v));
  put_le32(s, at + 4, static_cast<uint32_t>(v >> 32));
}

// How the steps of a whole-disk read went: read and right, refused, or
// read but wrong (which a reader must never do).
struct Tally {
  uint64_t good = 0;
  uint64_t failed = 0;
  uint64_t wrong = 0;
};

// Reads `disk` from start to end in steps of `step` bytes; each step read
// is compared with the same bytes of `expected`, zeros past its end.
inline Tally read_through(media::Medium& disk, const std::string& expected, size_t step) {
  Tally t;
  std::string buf(step, '\0');
  for (uint64_t at = 0; at < disk.length(); at += step) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(step, disk.length() - at));
    if (!disk.read(at, buf.data(), n)) {
      ++t.failed;
      continue;
    }
    const size_t held = at < expected.size() ? std::min<size_t>(n, expected.size() - at) : 0;
    const bool same = (held == 0 || buf.compare(0, held, expected, at, held) == 0) &&
                      buf.find_first_not_of('\0', held) >= n;
    if (same)
      ++t.good;
    else
      ++t.wrong;
  }
  return t;
}

}  // namespace disklore::vdisktest
