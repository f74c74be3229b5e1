#include "platform/fat_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace disklore::fattest {

std::string fixture(std::string_view name) {
  return std::string(DISKLORE_FIXTURES) + "/" + std::string(name);
}

std::string shell_quoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

ImageCopy::ImageCopy(std::string_view fixture_name) {
  char tmpl[] = "/tmp/disklore-fat-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  folder_ = tmpl;
  chmod(folder_.c_str(), 0755);  // also readable by an unprivileged user
  // A fixture in a folder of its own ("vhd/hd.img") is copied by its name.
  const size_t slash = fixture_name.find_last_of('/');
  path_ =
      folder_ + "/" +
      std::string(slash == std::string_view::npos ? fixture_name : fixture_name.substr(slash + 1));
  std::ifstream in(fixture(fixture_name), std::ios::binary);
  if (!in) throw std::runtime_error("no fixture " + std::string(fixture_name));
  std::ofstream out(path_, std::ios::binary);
  out << in.rdbuf();
}

ImageCopy::~ImageCopy() {
  (void)run("chattr -i " + shell_quoted(path_) + " 2>/dev/null; rm -rf " + shell_quoted(folder_));
}

std::string run(const std::string& command, int* status) {
  const std::string full = "MTOOLS_SKIP_CHECK=1 LC_ALL=C " + command + " 2>&1";
  FILE* p = popen(full.c_str(), "r");
  if (!p) throw std::runtime_error("popen");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = pclose(p);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

std::vector<uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> b(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return b;
}

void write_at(const std::string& path, uint64_t offset, const void* bytes, size_t n) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0 || pwrite(fd, bytes, n, static_cast<off_t>(offset)) != static_cast<ssize_t>(n))
    throw std::runtime_error("patch " + path);
  ::close(fd);
}

void put_le16(const std::string& path, uint64_t offset, uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  write_at(path, offset, b, 2);
}

void put_le32(const std::string& path, uint64_t offset, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  write_at(path, offset, b, 4);
}

uint64_t slot_offset(const std::string& image, std::string_view name11, uint8_t without) {
  const std::vector<uint8_t> b = read_all(image);
  for (size_t at = 0; at + 32 <= b.size(); at += 32) {
    if (std::memcmp(b.data() + at, name11.data(), 11) == 0 && (b[at + 11] & without) == 0 &&
        (b[at + 11] & 0x3F) != 0x0F)
      return at;
  }
  throw std::runtime_error("no slot " + std::string(name11) + " in " + image);
}

Layout layout_of(const std::string& image, uint64_t base) {
  const std::vector<uint8_t> b = read_all(image);
  const uint8_t* s = b.data() + base;
  auto w = [&](size_t o) { return static_cast<uint32_t>(s[o] | (s[o + 1] << 8)); };
  Layout l;
  l.base = base;
  l.bytes_per_sector = w(0x0B);
  l.sectors_per_cluster = s[0x0D];
  const uint32_t reserved = w(0x0E), fats = s[0x10], root = w(0x11), fat_size = w(0x16);
  l.fat_offset = base + uint64_t{reserved} * l.bytes_per_sector;
  const uint64_t root_sectors = (root * 32 + l.bytes_per_sector - 1) / l.bytes_per_sector;
  l.data_offset = base + (reserved + uint64_t{fats} * fat_size + root_sectors) * l.bytes_per_sector;
  l.fat16 = std::string_view(reinterpret_cast<const char*>(s + 0x36), 5) == "FAT16";
  return l;
}

uint16_t first_cluster_of(const std::string& image, std::string_view name11) {
  const std::vector<uint8_t> b = read_all(image);
  const uint64_t at = slot_offset(image, name11) + 0x1A;
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

void set_fat16_entry(const std::string& image, const Layout& l, uint32_t cluster, uint16_t value) {
  put_le16(image, l.fat_offset + uint64_t{cluster} * 2, value);
}

uint64_t bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

namespace {

void walk_into(DiskSource& src, const std::string& dir, std::vector<Walked>& out, size_t most) {
  auto search = src.list(dir);
  std::vector<std::string> subdirs;
  DirEntry e;
  while (out.size() < most && search->next(e)) {
    if ((e.attr & 0x10) && e.name != "." && e.name != "..") subdirs.push_back(e.name);
    out.push_back({dir + e.name, e});
  }
  for (const std::string& s : subdirs) walk_into(src, dir + s + "\\", out, most);
}

}  // namespace

std::vector<Walked> walk(DiskSource& src, size_t most) {
  std::vector<Walked> out;
  walk_into(src, "\\", out, most);
  return out;
}

}  // namespace disklore::fattest
