#include "platform/iso/iso_names.h"

#include <algorithm>
#include <numeric>

#include "platform/drives/short_names.h"

namespace disklore::iso {

std::string plain_name(std::string_view id) {
  const size_t version = id.find(';');
  if (version != std::string_view::npos) id = id.substr(0, version);
  if (!id.empty() && id.back() == '.') id.remove_suffix(1);
  return std::string(id);
}

std::vector<std::string> dos_names(const std::vector<Record>& records) {
  std::vector<std::string> names(records.size());
  std::vector<std::string> plain;
  std::vector<size_t> where;  // the record of each plain name
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].is_self()) {
      names[i] = ".";
    } else if (records[i].is_parent()) {
      names[i] = "..";
    } else {
      plain.push_back(plain_name(records[i].id));
      where.push_back(i);
    }
  }
  std::vector<size_t> order(plain.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return plain[a] < plain[b]; });
  std::vector<std::string> sorted;
  sorted.reserve(order.size());
  for (size_t k : order) sorted.push_back(plain[k]);
  std::vector<std::string> shorts = make_short_names(sorted);
  for (size_t k = 0; k < order.size(); ++k) names[where[order[k]]] = std::move(shorts[k]);
  return names;
}

}  // namespace disklore::iso
