#include "platform/host/drives/auto_labels.h"

#include <algorithm>
#include <utility>

namespace disklore {

AutoLabels::AutoLabels(std::vector<std::string> file_labels)
    : file_labels_(std::move(file_labels)), given_(file_labels_.size()) {}

std::string AutoLabels::answer(size_t index, const std::optional<std::string>& own) {
  if (index >= given_.size()) return own.value_or(std::string());
  const auto earlier = given_.begin() + static_cast<std::ptrdiff_t>(index);
  const bool taken = own && std::find(given_.begin(), earlier, own) != earlier;
  given_[index] = own && !taken ? *own : file_labels_[index];
  return *given_[index];
}

void AutoLabels::forget(size_t index) {
  if (index < given_.size()) given_[index].reset();
}

void AutoLabels::new_pass() {
  std::fill(given_.begin(), given_.end(), std::nullopt);
}

}  // namespace disklore
