#include "export/files_bbs.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace disklore {

namespace {

// Appends the text without its control bytes.
void append_clean(std::string& out, std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b != 0x7F) out.push_back(c);
  }
}

void append_two(std::string& out, unsigned n) {
  out.push_back(static_cast<char>('0' + n / 10 % 10));
  out.push_back(static_cast<char>('0' + n % 10));
}

void append_file(std::string& out, const FileRec& f) {
  const size_t start = out.size();
  append_clean(out, f.name_sv());
  if (!f.ext_sv().empty()) {
    out.push_back('.');
    append_clean(out, f.ext_sv());
  }
  if (out.size() - start < 12) out.append(12 - (out.size() - start), ' ');
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<uint32_t>(f.size)).ptr;
  const auto n = static_cast<size_t>(end - digits);
  out.append(2 + (n < 7 ? 7 - n : 0), ' ');
  out.append(digits, n);
  out.append("  ");
  append_two(out, date_month(f.date));
  out.push_back('-');
  append_two(out, date_day(f.date));
  out.push_back('-');
  append_two(out, date_year(f.date) % 100);
  if (f.comment) {
    out.append("  ");
    append_clean(out, *f.comment);
  }
  out.append("\r\n");
}

}  // namespace

bool write_files_bbs(const LoadedTables& t, Writer& out) {
  // The files of each list, in catalogue order: a disk's root, or a
  // subdirectory (which belongs to one disk).
  std::vector<std::vector<uint32_t>> in_root(t.disks.size()), in_subdir(t.paths.size());
  for (uint32_t i = 0; i < t.files.size(); ++i) {
    const FileRec& f = *t.files[i];
    (f.subdir == 0 ? in_root[f.disk] : in_subdir[f.subdir]).push_back(i);
  }
  std::string text;
  bool first = true;
  auto list = [&](size_t disk, size_t subdir, const std::vector<uint32_t>& files) {
    if (files.empty()) return true;
    if (!first) text.append("\r\n");
    first = false;
    std::string_view name = t.disks[disk]->name_sv();
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    append_clean(text, name);
    text.push_back(':');
    append_clean(text, subdir == 0 ? std::string_view("\\") : std::string_view(*t.paths[subdir]));
    text.append("\r\n");
    for (uint32_t i : files) append_file(text, *t.files[i]);
    const bool ok = out.write(text.data(), text.size());
    text.clear();
    return ok;
  };
  std::vector<std::vector<size_t>> subdirs(t.disks.size());
  for (size_t k = 1; k < t.paths.size(); ++k) subdirs[t.dirdisk[k]].push_back(k);
  for (size_t d = 0; d < t.disks.size(); ++d) {
    if (!list(d, 0, in_root[d])) return false;
    for (size_t k : subdirs[d])
      if (!list(d, k, in_subdir[k])) return false;
  }
  return out.drain();
}

}  // namespace disklore
