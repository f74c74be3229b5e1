#pragma once

// What the archive readers' tests share: the archive helper the library's
// formats are read through, the fixtures the scripts made, and the forms
// the tests compare.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/archives/unpacker.h"
#include "platform/host/media/file_medium.h"

namespace disklore::archives {

// One helper for the whole test program, started when first asked.
inline Unpacker* helper() {
  static Unpacker u(DISKLORE_UNPACK_BINARY);
  return &u;
}

// The fixture `name` of the folder `folder` below the fixtures.
inline std::unique_ptr<media::Medium> open_fixture(const std::string& folder,
                                                   const std::string& name) {
  return media::open_file_medium(std::string(DISKLORE_FIXTURES) + "/" + folder + "/" + name,
                                 media::Access::kRead);
}

// The lines of a text file that are not empty.
inline std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.push_back(l);
  return out;
}

// A DOS packed date as YYYY-MM-DD.
inline std::string day(uint16_t date) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", 1980 + (date >> 9), (date >> 5) & 15, date & 31);
  return b;
}

}  // namespace disklore::archives
