#include "platform/host/archives/helper_library.h"

namespace disklore::archives {

namespace {

// The most members listed: a disc's set is a handful of files.
constexpr uint32_t kMostMembers = 4096;

ArchiveBytes whole(media::Medium& file) {
  ArchiveBytes b;
  b.file = &file;
  b.length = file.length();
  return b;
}

}  // namespace

std::optional<std::vector<media::ArchiveLibrary::Entry>> HelperLibrary::list(media::Medium& file,
                                                                             std::string* why) {
  const Listing listing = unpacker_.list(whole(file), ListWanted{kMostMembers, 0, 0});
  if (listing.answer != Answer::kOk) {
    if (why) {
      switch (listing.answer) {
        case Answer::kNoHelper:
          *why = "a 7z file, and no archive helper to read it";
          break;
        case Answer::kMore:
          *why = "a 7z file of more than 4096 files";
          break;
        default:
          *why = "a damaged 7z file";
      }
    }
    return std::nullopt;
  }
  std::vector<Entry> out;
  for (const LibraryEntry& e : listing.entries) {
    if (e.is_dir) continue;
    Entry m;
    m.index = e.index;
    m.path = e.name;
    for (char& c : m.path)
      if (c == '\\') c = '/';
    m.size = e.size_set ? e.size : 0;
    m.readable = e.size_set && !e.encrypted;
    out.push_back(std::move(m));
  }
  return out;
}

std::optional<std::string> HelperLibrary::read(media::Medium& file, uint32_t index, uint64_t offset,
                                               uint64_t count) {
  return unpacker_.read(whole(file), index, offset, count);
}

}  // namespace disklore::archives
