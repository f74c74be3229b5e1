#pragma once
// The records of the database: one per disk, one per file. Their fixed parts
// are written to and read from the database file byte for byte by
// record_codec.h.

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "database/owned.h"

namespace disklore {

struct DiskRec {
  std::array<char, 12> name{};  // 11 characters, blank-padded, and NUL
  uint32_t total = 0;           // bytes total when indexed
  uint32_t free = 0;            // bytes free when indexed
  uint16_t nfiles = 0;
  uint16_t nsubdirs = 0;  // not counting "Root"
  uint16_t indexed = 0;   // DOS packed date
  char bootable = 'N';    // 'Y' when a COMMAND.COM was recorded

  std::string_view name11() const { return std::string_view(name.data(), 11); }
  // The name as a text: up to a NUL that a catalogue may hold in it.
  std::string_view name_sv() const { return name.data(); }
  void set_name(std::string_view n) {
    name.fill('\0');
    std::memcpy(name.data(), n.data(), n.size() < 11 ? n.size() : 11);
  }
};

struct FileRec {
  std::array<char, 9> name{};  // up to 8 characters, NUL-filled
  std::array<char, 4> ext{};   // up to 3 characters, NUL-filled
  uint16_t date = 0;           // DOS packed
  uint16_t time = 0;           // DOS packed
  uint32_t size = 0;           // bytes, unsigned: a size of 2 GiB and more counts up, never below 0
  uint16_t disk = 0;
  uint16_t subdir = 0;  // 0 = the disk's root directory ("Root")
  Text comment;         // none when absent
  Text category;        // none when absent

  std::string_view name_sv() const { return name.data(); }
  std::string_view ext_sv() const { return ext.data(); }
  void set_name(std::string_view n) {
    name.fill('\0');
    std::memcpy(name.data(), n.data(), n.size() < 8 ? n.size() : 8);
  }
  void set_ext(std::string_view e) {
    ext.fill('\0');
    std::memcpy(ext.data(), e.data(), e.size() < 3 ? e.size() : 3);
  }
};

}  // namespace disklore
