// The floor of reading a folder of ZIP archives as folders: a program that
// reads each ZIP's central directory and nothing else (the end record in
// the file's last 64 KiB and 22 bytes, then the directory it points at)
// and counts the entries, as the least a lister of the archives' members
// must do. A whole process, clocked by bench/time_run beside the program.
//
// Usage: add_archives FOLDER; prints the archives and the entries read.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The entries of the ZIP at `path`, -1 for none.
long entries_of(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  struct stat st {};
  long count = -1;
  if (fstat(fd, &st) == 0 && st.st_size >= 22) {
    const auto size = static_cast<uint64_t>(st.st_size);
    const uint64_t tail = size < 65557 ? size : 65557;
    std::vector<uint8_t> end(tail);
    if (pread(fd, end.data(), tail, static_cast<off_t>(size - tail)) ==
        static_cast<ssize_t>(tail)) {
      for (size_t at = tail - 22 + 1; at-- > 0;) {
        if (le32(&end[at]) != 0x06054b50) continue;
        const uint32_t bytes = le32(&end[at + 12]), from = le32(&end[at + 16]);
        std::vector<uint8_t> dir(bytes);
        if (pread(fd, dir.data(), bytes, from) != static_cast<ssize_t>(bytes)) break;
        count = 0;
        for (size_t p = 0; p + 46 <= dir.size() && le32(&dir[p]) == 0x02014b50; ++count)
          p += 46 + le16(&dir[p + 28]) + le16(&dir[p + 30]) + le16(&dir[p + 32]);
        break;
      }
    }
  }
  close(fd);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: add_archives FOLDER\n");
    return 2;
  }
  DIR* d = opendir(argv[1]);
  if (!d) return 1;
  long archives = 0, entries = 0;
  while (const dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const long n = entries_of(std::string(argv[1]) + "/" + e->d_name);
    if (n < 0) continue;
    ++archives;
    entries += n;
  }
  closedir(d);
  std::printf("%ld archives, %ld entries\n", archives, entries);
  return 0;
}
