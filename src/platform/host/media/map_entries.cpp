#include "platform/host/media/map_entries.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace disklore::media {
namespace {

template <typename Entry>
Entry get(const uint8_t* p, ByteOrder order) {
  if constexpr (sizeof(Entry) == 4)
    return order == ByteOrder::kLittle ? get_le32(p) : get_be32(p);
  else
    return order == ByteOrder::kLittle ? get_le64(p) : get_be64(p);
}

template <typename Entry>
bool read_entries(Medium& file, uint64_t offset, uint64_t entries, ByteOrder order,
                  std::vector<Entry>* map) {
  const uint64_t held = offset < file.length() ? (file.length() - offset) / sizeof(Entry) : 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min(entries, held)) * sizeof(Entry));
  if (!bytes.empty() && !file.read(offset, bytes.data(), bytes.size())) return false;
  map->resize(bytes.size() / sizeof(Entry));
  for (size_t i = 0; i < map->size(); ++i) (*map)[i] = get<Entry>(&bytes[i * sizeof(Entry)], order);
  return true;
}

}  // namespace

bool read_map_entries(Medium& file, uint64_t offset, uint64_t entries, ByteOrder order,
                      std::vector<uint32_t>* map) {
  return read_entries(file, offset, entries, order, map);
}

bool read_map_entries(Medium& file, uint64_t offset, uint64_t entries, ByteOrder order,
                      std::vector<uint64_t>* map) {
  return read_entries(file, offset, entries, order, map);
}

}  // namespace disklore::media
