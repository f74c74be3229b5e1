#include "platform/host/drives/description_files.h"

#include <vector>

#include "platform/dos_chars.h"

namespace disklore {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The lines of `file`, each without its CR and LF.
std::vector<std::string_view> lines_of(std::string_view file) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < file.size()) {
    size_t end = file.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = file.size();
    lines.push_back(file.substr(at, end - at));
    at = end;
    if (at < file.size() && file[at] == '\r') ++at;
    if (at < file.size() && file[at] == '\n') ++at;
  }
  return lines;
}

std::string_view skip_blanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  return s.substr(i);
}

// The first word of `s` and what follows it.
std::string_view first_word(std::string_view s, std::string_view& rest) {
  size_t end = 0;
  while (end < s.size() && !is_blank(s[end])) ++end;
  rest = s.substr(end);
  return s.substr(0, end);
}

bool all_of_chars(std::string_view w, std::string_view allowed) {
  if (w.empty()) return false;
  for (char c : w)
    if (allowed.find(c) == std::string_view::npos) return false;
  return true;
}

bool is_size(std::string_view w) {
  return all_of_chars(w, "0123456789,.");
}

bool is_date(std::string_view w) {
  return w.size() >= 6 && all_of_chars(w, "0123456789-/.") &&
         w.find_first_of("-/") != std::string_view::npos;
}

void put(Descriptions& d, std::string_view name, DescriptionText& text) {
  if (name.empty()) return;
  d.try_emplace(upcased(name), text.take());
}

}  // namespace

Descriptions parse_descript_ion(std::string_view file) {
  Descriptions d;
  for (std::string_view line : lines_of(file)) {
    std::string_view name, rest;
    if (!line.empty() && line[0] == '"') {
      const size_t close = line.find('"', 1);
      if (close == std::string_view::npos) continue;
      name = line.substr(1, close - 1);
      rest = line.substr(close + 1);
    } else {
      name = first_word(line, rest);
    }
    if (const size_t end = rest.find('\x04'); end != std::string_view::npos) {
      const bool lines = end + 1 < rest.size() && rest[end + 1] == '\xC2';
      rest = rest.substr(0, end);
      if (lines) {
        DescriptionText t;
        for (size_t at = 0;;) {
          const size_t brk = rest.find("\\n", at);
          t.add_line(rest.substr(at, brk == std::string_view::npos ? brk : brk - at));
          if (brk == std::string_view::npos) break;
          at = brk + 2;
        }
        put(d, name, t);
        continue;
      }
    }
    DescriptionText t;
    t.add_line(rest);
    put(d, name, t);
  }
  return d;
}

Descriptions parse_files_bbs(std::string_view file) {
  Descriptions d;
  std::string name;  // the file whose text is being gathered; empty for none
  DescriptionText text;
  auto end_entry = [&] {
    put(d, name, text);
    name.clear();
    text = DescriptionText{};
  };
  for (std::string_view line : lines_of(file)) {
    const bool goes_on = !line.empty() && (is_blank(line[0]) || line[0] == '|' || line[0] == '+');
    if (goes_on) {
      std::string_view more = skip_blanks(line);
      if (more.empty()) {
        end_entry();
        continue;
      }
      if (more[0] == '|' || more[0] == '+') more = more.substr(1);
      if (!name.empty()) text.add_line(more);
      continue;
    }
    end_entry();
    std::string_view rest;
    name = std::string(first_word(line, rest));
    rest = skip_blanks(rest);
    // A size counts only before a date: a text may begin with a number.
    std::string_view after, after_date;
    if (is_size(first_word(rest, after)) && is_date(first_word(skip_blanks(after), after_date)))
      rest = skip_blanks(after_date);
    else if (is_date(first_word(rest, after)))
      rest = skip_blanks(after);
    text.add_line(rest);
  }
  end_entry();
  return d;
}

std::string diz_text(std::string_view file) {
  return archives::diz_comment(file);
}

}  // namespace disklore
