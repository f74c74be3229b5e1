#pragma once
// The second-level tables of a container's map (grain tables, L2 tables)
// kept once read, by their index in the first level, up to a budget of
// bytes: past it every table is forgotten at once, which keeps the cost
// of a disk read end to end at one reading of each table. The table asked
// for last is answered without a look-up, as runs of reads ask for the
// same one.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace disklore::media {

template <typename Entry>
class TableCache {
 public:
  explicit TableCache(size_t budget_bytes) : budget_bytes_(budget_bytes) {}

  // The table kept for `index`; none when it is not kept.
  const std::vector<Entry>* find(uint64_t index) {
    if (last_ && last_index_ == index) return last_;
    if (auto it = tables_.find(index); it != tables_.end()) return remember(index, &it->second);
    return nullptr;
  }

  // Keeps `table` for `index` (one table at least, whatever its size).
  const std::vector<Entry>* keep(uint64_t index, std::vector<Entry> table) {
    const size_t bytes = table.size() * sizeof(Entry);
    if (!tables_.empty() && (tables_.size() + 1) * bytes > budget_bytes_) {
      tables_.clear();
      last_ = nullptr;
    }
    std::vector<Entry>& kept = tables_[index];
    kept = std::move(table);
    return remember(index, &kept);
  }

 private:
  const std::vector<Entry>* remember(uint64_t index, const std::vector<Entry>* table) {
    last_index_ = index;
    last_ = table;
    return table;
  }

  size_t budget_bytes_;
  std::unordered_map<uint64_t, std::vector<Entry>> tables_;
  uint64_t last_index_ = 0;
  const std::vector<Entry>* last_ = nullptr;  // in tables_, or none
};

}  // namespace disklore::media
