#include "platform/host/disks/short_names.h"

#include "platform/dos_chars.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace disklore {

namespace {

// Appends the short-name form of `part` to `out`: blanks and dots dropped,
// lower case raised, characters DOS refuses (and each non-ASCII character,
// however many bytes `bytes` says it takes) as "_".
void clean_into(std::string_view part, std::string& out, NameBytes bytes = NameBytes::kUtf8) {
  for (size_t i = 0; i < part.size(); ++i) {
    char c = part[i];
    auto b = static_cast<unsigned char>(c);
    if (c == ' ' || c == '.') continue;
    if (b >= 0x80) {
      // One "_" per character: a lead byte and its continuation bytes.
      out.push_back('_');
      if (b >= 0xC0 && bytes == NameBytes::kUtf8)
        while (i + 1 < part.size() && (static_cast<unsigned char>(part[i + 1]) & 0xC0) == 0x80) ++i;
      continue;
    }
    char u = upcase(c);
    out.push_back(short_name_char(u) ? u : '_');
  }
}

struct Shortened {
  std::string base;  // cleaned, not yet cut
  std::string ext;   // cleaned, at most 3
};

Shortened shorten(std::string_view host, NameBytes bytes) {
  size_t start = host.find_first_not_of('.');
  if (start == std::string_view::npos) start = host.size();
  std::string_view rest = host.substr(start);
  size_t dot = rest.rfind('.');
  Shortened s;
  if (dot == std::string_view::npos) {
    clean_into(rest, s.base, bytes);
  } else {
    clean_into(rest.substr(0, dot), s.base, bytes);
    clean_into(rest.substr(dot + 1), s.ext, bytes);
    if (s.ext.size() > 3) s.ext.resize(3);
  }
  if (s.base.empty()) s.base.push_back('_');
  return s;
}

std::string with_tail(const Shortened& s, unsigned n) {
  std::string digits = std::to_string(n);
  size_t keep = digits.size() >= 7 ? 0 : 7 - digits.size();
  std::string name = s.base.substr(0, keep);
  name.push_back('~');
  name.append(digits);
  if (!s.ext.empty()) {
    name.push_back('.');
    name.append(s.ext);
  }
  return name;
}

constexpr size_t kLabelLength = 11;

// A file name without its extension; leading dots are no extension's.
std::string_view label_base(std::string_view file_name) {
  const size_t start = file_name.find_first_not_of('.');
  const size_t dot = file_name.rfind('.');
  if (start == std::string_view::npos || dot == std::string_view::npos || dot < start)
    return file_name;
  return file_name.substr(0, dot);
}

std::optional<std::string> exact_label(std::string_view base) {
  if (base.empty() || base.size() > kLabelLength) return std::nullopt;
  std::string label;
  for (char c : base) {
    const char u = upcase(c);
    if (!short_name_char(u)) return std::nullopt;
    label.push_back(u);
  }
  return label;
}

std::string label_with_tail(const std::string& cleaned, unsigned n) {
  const std::string digits = std::to_string(n);
  const size_t keep = digits.size() + 1 >= kLabelLength ? 0 : kLabelLength - digits.size() - 1;
  // Built by appending in place: the optimised g++ build sees a false
  // overlap in a concatenation of two temporaries here.
  std::string label(cleaned, 0, std::min(keep, cleaned.size()));
  label.push_back('~');
  label.append(digits);
  return label;
}

}  // namespace

std::vector<std::string> make_file_labels(const std::vector<std::string>& file_names) {
  std::vector<std::string> labels(file_names.size());
  std::unordered_set<std::string> taken;
  std::vector<size_t> lossy;
  for (size_t i = 0; i < file_names.size(); ++i) {
    std::optional<std::string> exact = exact_label(label_base(file_names[i]));
    if (exact && taken.insert(*exact).second)
      labels[i] = std::move(*exact);
    else
      lossy.push_back(i);
  }
  // Names alike in their first 9 characters make the same labels at every
  // tail: the search for a free one goes on where it stopped for them.
  std::unordered_map<std::string, unsigned> next_tail;
  for (size_t i : lossy) {
    std::string cleaned;
    clean_into(label_base(file_names[i]), cleaned);
    if (cleaned.empty()) cleaned.push_back('_');
    cleaned.resize(std::min(cleaned.size(), kLabelLength - 2));
    unsigned& n = next_tail.try_emplace(cleaned, 1u).first->second;
    std::string label = label_with_tail(cleaned, n);
    while (!taken.insert(label).second) label = label_with_tail(cleaned, ++n);
    ++n;
    labels[i] = std::move(label);
  }
  return labels;
}

bool short_name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '-':
    case '@':
    case '^':
    case '_':
    case '`':
    case '{':
    case '}':
    case '~':
      return true;
    default:
      return false;
  }
}

std::optional<std::string> exact_short_name(std::string_view host_name) {
  std::string name;
  size_t dot = std::string_view::npos;
  for (size_t i = 0; i < host_name.size(); ++i) {
    char c = host_name[i];
    if (c == '.') {
      if (dot != std::string_view::npos) return std::nullopt;
      dot = i;
      name.push_back('.');
      continue;
    }
    char u = upcase(c);
    if (!short_name_char(u)) return std::nullopt;
    name.push_back(u);
  }
  size_t base = dot == std::string_view::npos ? name.size() : dot;
  size_t ext = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
  if (base < 1 || base > 8 || ext > 3) return std::nullopt;
  if (dot != std::string_view::npos && ext == 0) return std::nullopt;  // a trailing dot
  return name;
}

std::vector<std::string> make_short_names(const std::vector<std::string>& host_names,
                                          NameBytes bytes) {
  std::vector<std::string> shorts(host_names.size());
  std::unordered_set<std::string> taken;
  std::vector<size_t> lossy;
  for (size_t i = 0; i < host_names.size(); ++i) {
    std::optional<std::string> exact = exact_short_name(host_names[i]);
    if (exact && taken.insert(*exact).second)
      shorts[i] = std::move(*exact);
    else
      lossy.push_back(i);
  }
  // Where the search for a free tail starts, per shortened form, so that a
  // folder of many similar names does not try every tail again each time.
  std::unordered_map<std::string, unsigned> next_tail;
  for (size_t i : lossy) {
    Shortened s = shorten(host_names[i], bytes);
    std::string key = s.base.substr(0, 6) + "." + s.ext;
    unsigned& n = next_tail.try_emplace(key, 1u).first->second;
    std::string name = with_tail(s, n);
    while (!taken.insert(name).second) name = with_tail(s, ++n);
    ++n;
    shorts[i] = std::move(name);
  }
  return shorts;
}

}  // namespace disklore
