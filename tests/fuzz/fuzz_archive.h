#pragma once
// What every archive reader's fuzz target does with its bytes: recognised
// or not, listed through the reader of `format`, each member's bytes read
// (a small bound), and the whole archive read as a folder, archives inside
// it included. Whatever the headers say, each step must end within the
// bounds.

#include <cstdint>
#include <string>

#include "platform/host/archives/archive_folder.h"

inline int fuzz_archive(const uint8_t* data, size_t size, disklore::archives::Format format) {
  using namespace disklore::archives;
  auto file =
      disklore::media::make_memory_medium(std::string(reinterpret_cast<const char*>(data), size));
  (void)recognise(*file);
  std::string why;
  std::optional<Members> members = list_members(format, *file, &why);
  if (!members) return 0;
  for (const Member& m : *members) {
    (void)sound_member_path(m.path);
    std::optional<std::string> bytes = member_bytes(format, *file, m, 1 << 16);
    if (bytes && bytes->size() > (1 << 16)) __builtin_trap();
  }
  ReadOptions o;
  o.descriptions = true;
  (void)read_archive(*file, format, o, &why);
  return 0;
}
