// Walks a whole FAT image through the disk source, as the directory scan
// does, and prints every entry: path, attributes, size, date and time.
// Usage: walk_fat IMAGE
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/host/disks/disk_source.h"
#include "platform/host/fat/fat_source.h"

namespace {

void put_hex(std::string& out, unsigned v, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) out += kHex[(v >> (4 * i)) & 15];
}

void put_decimal(std::string& out, uint32_t v) {
  char buf[10];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) out += buf[--n];
}

void walk(disklore::DiskSource& src, const std::string& dir, std::string& out) {
  auto search = src.list(dir);
  disklore::DirEntry e;
  std::string subdirs;  // names of the subdirectories, NUL-separated, walked afterwards
  while (search->next(e)) {
    out += dir;
    out += e.name;
    out += ' ';
    put_hex(out, e.attr, 2);
    out += ' ';
    put_decimal(out, e.size);
    out += ' ';
    put_hex(out, e.date, 4);
    out += ' ';
    put_hex(out, e.time, 4);
    out += '\n';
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
