#include "platform/host/iso/iso_long_names.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/host/disks/long_names.h"
#include "platform/host/iso/iso_directory.h"

namespace disklore::iso {

namespace {

constexpr size_t kMaxDirectories = 65536;
constexpr uint64_t kMaxTreeBytes = 64u << 20;
constexpr size_t kMaxLevels = 128;

}  // namespace

std::string JolietNames::plain(std::string_view id) {
  size_t units = id.size() / 2;
  const auto* b = reinterpret_cast<const uint8_t*>(id.data());
  for (size_t i = 0; i < units; ++i)
    if (b[2 * i] == 0 && b[2 * i + 1] == ';') {
      units = i;
      break;
    }
  return cp437_from_ucs2be(b, units);
}

std::shared_ptr<const JolietNames> JolietNames::read(const Image& image, const Extent& root) {
  auto names = std::make_shared<JolietNames>();
  std::unordered_set<uint64_t> seen{root.offset};
  std::vector<std::pair<Extent, size_t>> todo{{root, 0}};  // a directory and its level
  uint64_t bytes = 0;
  size_t directories = 0;
  while (!todo.empty() && directories < kMaxDirectories && bytes < kMaxTreeBytes) {
    const auto [at, level] = todo.back();
    todo.pop_back();
    ++directories;
    bytes += at.bytes;
    const Directory d = read_directory(image, at);
    for (const Record& r : d.records) {
      if (r.is_self() || r.is_parent()) continue;
      if (r.is_dir()) {
        if (level + 1 < kMaxLevels && seen.insert(r.first.offset).second)
          todo.push_back({r.first, level + 1});
        continue;
      }
      if (r.size == 0) continue;
      auto [it, fresh] = names->names_.try_emplace(r.first.offset, plain(r.id));
      if (!fresh) it->second.clear();
    }
  }
  return names;
}

const std::string* JolietNames::name_at(uint64_t offset) const {
  const auto it = names_.find(offset);
  return it == names_.end() || it->second.empty() ? nullptr : &it->second;
}

}  // namespace disklore::iso
