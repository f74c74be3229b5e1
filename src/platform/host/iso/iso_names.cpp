#include "platform/host/iso/iso_names.h"

#include <algorithm>
#include <numeric>

#include "platform/host/disks/short_names.h"

namespace disklore::iso {

std::string plain_name(std::string_view id) {
  size_t length = std::min(id.find(';'), id.size());
  if (length > 0 && id[length - 1] == '.') --length;
  return std::string(id.data(), length);
}

namespace {

// Whether `n` is an 8.3 name as DOS keeps it (upper case, the characters
// DOS allows, one dot at most with 1 to 8 before and 1 to 3 after): most
// names on most discs, which need no short name.
bool is_dos_name(std::string_view n) {
  const size_t dot = n.find('.');
  const size_t base = dot == std::string_view::npos ? n.size() : dot;
  if (base < 1 || base > 8) return false;
  if (dot != std::string_view::npos && (n.size() - dot - 1 < 1 || n.size() - dot - 1 > 3))
    return false;
  for (size_t i = 0; i < n.size(); ++i)
    if (i != dot && !short_name_char(n[i])) return false;
  return true;
}

}  // namespace

std::vector<std::string> dos_names(const std::vector<Record>& records) {
  std::vector<std::string> names(records.size());
  // The usual directory: every name already 8.3, in strictly rising order
  // (so no two alike). Each keeps its name, as the rule would give it.
  bool as_recorded = true;
  std::string_view last;
  for (size_t i = 0; i < records.size() && as_recorded; ++i) {
    if (records[i].is_self() || records[i].is_parent()) continue;
    names[i] = plain_name(records[i].id);
    as_recorded = is_dos_name(names[i]) && (last.empty() || last < names[i]);
    last = names[i];
  }
  if (as_recorded) {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].is_self())
        names[i].assign(1, '.');
      else if (records[i].is_parent())
        names[i].assign(2, '.');
    return names;
  }
  std::vector<std::string> plain;
  std::vector<size_t> where;  // the record of each plain name
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].is_self()) {
      names[i].assign(1, '.');
    } else if (records[i].is_parent()) {
      names[i].assign(2, '.');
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
