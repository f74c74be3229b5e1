#include "platform/host/drives/drive_map.h"

#include "platform/dos_chars.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace disklore {

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t';
}

bool control_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

struct Word {
  std::string text;
  bool tilde = false;   // began with an unquoted "~" alone or "~/"
  bool quoted = false;  // held a quoted piece: always a path
};

// The words of a line up to a comment; false on an unclosed quote.
bool split_words(std::string_view line, std::vector<Word>& words) {
  size_t i = 0;
  while (true) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size() || line[i] == '#') return true;
    Word w;
    w.tilde = line[i] == '~' && (i + 1 == line.size() || line[i + 1] == '/' || blank(line[i + 1]));
    while (i < line.size() && !blank(line[i])) {
      if (line[i] == '"') {
        size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) return false;
        w.text.append(line.substr(i + 1, close - i - 1));
        w.quoted = true;
        i = close + 1;
      } else {
        w.text.push_back(line[i++]);
      }
    }
    words.push_back(std::move(w));
  }
}

std::string expand(const Word& w, std::string_view home) {
  if (!w.tilde) return w.text;
  return std::string(home) + w.text.substr(1);
}

// The command of a "|command" printer line: the rest of the line, up to a
// comment that begins after a blank.
std::string command_of(std::string_view rest) {
  size_t cut = rest.size();
  for (size_t i = 1; i < rest.size(); ++i)
    if (rest[i] == '#' && blank(rest[i - 1])) {
      cut = i;
      break;
    }
  std::string_view c = rest.substr(0, cut);
  while (!c.empty() && blank(c.back())) c.remove_suffix(1);
  while (!c.empty() && blank(c.front())) c.remove_prefix(1);
  return std::string(c);
}

// The words of a drive line that switch something on, unquoted and in any
// case; a file of one of these names is written "./advance" or in quotes.
struct SwitchWord {
  const char* word;
  bool DriveLine::*flag;
};
constexpr SwitchWord kSwitchWords[] = {
    {"ADVANCE", &DriveLine::advance},     {"ARCHIVES", &DriveLine::archives},
    {"CHECKSUMS", &DriveLine::checksums}, {"DESCRIPTIONS", &DriveLine::descriptions},
    {"FOLLOW", &DriveLine::follow},       {"LONGNAMES", &DriveLine::longnames},
};

bool switch_word(const Word& w, DriveLine& d) {
  if (w.quoted) return false;
  const std::string up = upcased(w.text);
  for (const SwitchWord& s : kSwitchWords) {
    if (up != s.word) continue;
    d.*s.flag = true;
    return true;
  }
  return false;
}

// The "label=" word of a drive line; what is wrong with it, or none.
std::optional<std::string_view> take_label(const Word& w, DriveLine& d) {
  const std::string& t = w.text;
  if (t.size() == 6) return "label= needs a name";
  // A label is shown on the screen and stored in the catalogue: a control
  // byte in it could only do harm there.
  if (std::any_of(t.begin() + 6, t.end(), control_byte)) return "label= holds a control character";
  // Unquoted, "label=file" asks for labels from the file names and
  // "label=auto" for the disks' own where they tell the disks apart; a
  // folder that should answer to FILE or AUTO is given label="FILE" or
  // label="AUTO".
  const std::string word = w.quoted ? std::string() : upcased(t.substr(6));
  d.label_from_file = word == "FILE";
  d.label_auto = word == "AUTO";
  if (d.label_from_file || d.label_auto)
    d.label.reset();
  else
    d.label = t.substr(6);
  return std::nullopt;
}

// The words after a drive line's letter; what is wrong with them, or none.
std::optional<std::string_view> take_drive_words(const std::vector<Word>& words,
                                                 std::string_view home, DriveLine& d) {
  for (size_t k = 1; k < words.size(); ++k) {
    const std::string& t = words[k].text;
    if (upcased(t.substr(0, 6)) == "LABEL=") {
      if (auto wrong = take_label(words[k], d)) return wrong;
    } else if (switch_word(words[k], d)) {
      continue;
    } else if (t.empty()) {
      return "an empty path";
    } else {
      d.paths.push_back(expand(words[k], home));
    }
  }
  if (d.paths.empty()) return "no source given for the drive";
  return std::nullopt;
}

// The printer line after "PRN:"; what is wrong with it, or none.
std::optional<std::string_view> take_printer(std::string_view line, const std::vector<Word>& words,
                                             std::string_view home, PrinterLine& p) {
  size_t start = line.find(':') + 1;
  std::string_view rest = line.substr(start);
  while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '|') {
    p.command = true;
    p.target = command_of(rest.substr(1));
    if (p.target.empty()) return "no command after \"|\"";
  } else if (words.size() == 2) {
    p.target = expand(words[1], home);
  } else {
    return words.size() < 2 ? "no printer file or |command given"
                            : "the printer takes one file name or a |command";
  }
  return std::nullopt;
}

// A drive line for a letter already given replaces the earlier one.
void add_drive(DriveMap& map, DriveLine d, const std::function<void(std::string_view)>& report) {
  auto same = std::find_if(map.drives.begin(), map.drives.end(),
                           [&](const DriveLine& o) { return o.drive == d.drive; });
  if (same != map.drives.end()) {
    report(std::string("drive ") + d.drive + ": is given again; this line replaces line " +
           std::to_string(same->line));
    *same = std::move(d);
  } else {
    map.drives.push_back(std::move(d));
  }
}

}  // namespace

DriveMap parse_drive_map(std::string_view text, std::string_view home, std::string_view map_name) {
  DriveMap map;
  int number = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto report = [&](std::string_view what) {
      map.diagnostics.push_back({number, std::string(map_name) + " line " + std::to_string(number) +
                                             ": " + std::string(what) + ": " + std::string(line)});
    };

    std::vector<Word> words;
    if (!split_words(line, words)) {
      report("a quote is not closed");
      continue;
    }
    if (words.empty()) continue;
    const std::string head = upcased(words[0].text);
    if (head == "PRN:" || head == "LPT1:") {
      PrinterLine p;
      p.line = number;
      if (auto wrong = take_printer(line, words, home, p))
        report(*wrong);
      else
        map.printer = std::move(p);
      continue;
    }
    if (head.size() != 2 || head[1] != ':' || head[0] < 'A' || head[0] > 'Z') {
      report("expected a drive letter and colon (A: to Z:) or PRN:");
      continue;
    }
    DriveLine d;
    d.drive = head[0];
    d.line = number;
    if (auto wrong = take_drive_words(words, home, d))
      report(*wrong);
    else
      add_drive(map, std::move(d), report);
  }
  return map;
}

}  // namespace disklore
