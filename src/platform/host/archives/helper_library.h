#pragma once
// The archive helper as the media see it (media/sevenz.h): the member list
// of a 7z file that is a drive map's source, and a member's bytes, read
// through disklore-unpack. The helper is started when a disk in such a
// file is first read, not before.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/archives/unpacker.h"
#include "platform/host/media/sevenz.h"

namespace disklore::archives {

class HelperLibrary : public media::ArchiveLibrary {
 public:
  // `program`: the helper's path (unpacker_beside_this_program()).
  explicit HelperLibrary(std::string program) : unpacker_(std::move(program)) {}

  std::optional<std::vector<Entry>> list(media::Medium& file, std::string* why) override;
  std::optional<std::string> read(media::Medium& file, uint32_t index, uint64_t offset,
                                  uint64_t count) override;

 private:
  Unpacker unpacker_;
};

}  // namespace disklore::archives
