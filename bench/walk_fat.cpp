// Walks a whole FAT image through the disk source, as the directory scan
// does, and prints every entry: path, attributes, size, date and time.
// Usage: walk_fat IMAGE
#include <cstdio>
#include <string>

#include "platform/drives/disk_source.h"

namespace {

void walk(disklore::DiskSource& src, const std::string& dir, std::string& out) {
  auto search = src.list(dir);
  disklore::DirEntry e;
  std::string subdirs;  // names of the subdirectories, NUL-separated, walked afterwards
  char line[96];
  while (search->next(e)) {
    const int n =
        std::snprintf(line, sizeof line, " %02X %10u %04X %04X\n", e.attr, e.size, e.date, e.time);
    out += dir;
    out += e.name;
    out.append(line, static_cast<size_t>(n));
    if ((e.attr & disklore::attr::kDirectory) && e.name != "." && e.name != "..") {
      subdirs += e.name;
      subdirs += '\0';
    }
  }
  if (out.size() > (1u << 16)) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }
  for (size_t at = 0; at < subdirs.size();) {
    const size_t end = subdirs.find('\0', at);
    walk(src, dir + subdirs.substr(at, end - at) + "\\", out);
    at = end + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s IMAGE\n", argv[0]);
    return 2;
  }
  auto src = disklore::make_fat_source(argv[1]);
  const auto label = src->label();
  std::string out = "label " + (label ? "\"" + *label + "\"" : std::string("none")) + "\n";
  walk(*src, "\\", out);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
