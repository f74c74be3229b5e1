#include "platform/host/drives/drive_map.h"

#include "platform/dos_chars.h"

#include <algorithm>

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
    std::string head = upcased(words[0].text);

    if (head == "PRN:" || head == "LPT1:") {
      size_t start = line.find(':') + 1;
      std::string_view rest = line.substr(start);
      while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
      PrinterLine p;
      p.line = number;
      if (!rest.empty() && rest.front() == '|') {
        p.command = true;
        p.target = command_of(rest.substr(1));
        if (p.target.empty()) {
          report("no command after \"|\"");
          continue;
        }
      } else if (words.size() == 2) {
        p.target = expand(words[1], home);
      } else {
        report(words.size() < 2 ? "no printer file or |command given"
                                : "the printer takes one file name or a |command");
        continue;
      }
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
    bool bad = false;
    for (size_t k = 1; k < words.size(); ++k) {
      const std::string& t = words[k].text;
      if (upcased(t.substr(0, 6)) == "LABEL=") {
        if (t.size() == 6) {
          report("label= needs a name");
          bad = true;
          break;
        }
        // A label is shown on the screen and stored in the catalogue: a
        // control byte in it could only do harm there.
        if (std::any_of(t.begin() + 6, t.end(), control_byte)) {
          report("label= holds a control character");
          bad = true;
          break;
        }
        // Unquoted, "label=file" asks for labels from the file names; a
        // folder that should answer to FILE is given label="FILE".
        d.label_from_file = !words[k].quoted && upcased(t.substr(6)) == "FILE";
        if (d.label_from_file)
          d.label.reset();
        else
          d.label = t.substr(6);
      } else if (!words[k].quoted && upcased(t) == "ADVANCE") {
        d.advance = true;
      } else if (t.empty()) {
        report("an empty path");
        bad = true;
        break;
      } else {
        d.paths.push_back(expand(words[k], home));
      }
    }
    if (bad) continue;
    if (d.paths.empty()) {
      report("no source given for the drive");
      continue;
    }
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
  return map;
}

}  // namespace disklore
