// Walks a host folder through a folder drive, as the directory scan does,
// and prints every entry (name, attributes, size, packed date and time), so
// that the cost of the drive layer can be set against find(1) doing the
// same walk.
//
//   walk_folder FOLDER            one search per directory (attribute 16h)
//   walk_folder --scan FOLDER     two per directory, files (0) then
//                                 subdirectories (10h), as katifl searches

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/drives/drive_table.h"
#include "platform/host/drives/folder_source.h"
#include "platform/host/drives/mapped_drives.h"

namespace {

class HostClock : public disklore::Clock {
 public:
  disklore::DateTime now() override { return {}; }
};

struct Walker {
  disklore::Drives& drives;
  bool scan_style;
  std::string out;
  unsigned long entries = 0;

  void print(const disklore::DirEntry& e) {
    char line[96];
    int n = std::snprintf(line, sizeof line, "%s %02X %u %04X %04X\n", e.name.c_str(), e.attr,
                          e.size, e.date, e.time);
    out.append(line, static_cast<size_t>(n));
    ++entries;
    if (out.size() > (1 << 16)) flush();
  }
  void flush() {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }

  // `path` is drive, colon and directory ending in a backslash ("C:\\").
  void walk(const std::string& path) {
    std::vector<std::string> subdirs;
    disklore::DirEntry e;
    std::string spec = path + "*.*";
    if (scan_style) {
      auto files = drives.find_first(spec, 0);
      while (files->next(e)) print(e);
      auto dirs = drives.find_first(spec, disklore::attr::kDirectory);
      while (dirs->next(e))
        if (e.attr & disklore::attr::kDirectory && e.name[0] != '.') {
          print(e);
          subdirs.push_back(e.name);
        }
    } else {
      auto all = drives.find_first(spec, 0x16);
      while (all->next(e)) {
        if (e.name == "." || e.name == "..") continue;
        print(e);
        if (e.attr & disklore::attr::kDirectory) subdirs.push_back(e.name);
      }
    }
    for (const std::string& s : subdirs) walk(path + s + "\\");
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool scan_style = argc == 3 && std::strcmp(argv[1], "--scan") == 0;
  if (argc != 2 && !scan_style) {
    std::fprintf(stderr, "usage: walk_folder [--scan] FOLDER\n");
    return 2;
  }
  disklore::DriveTable table;
  std::vector<std::unique_ptr<disklore::DiskSource>> media;
  media.push_back(std::make_unique<disklore::FolderSource>(argv[argc - 1], std::nullopt));
  table.set('C', std::move(media), false);
  HostClock clock;
  disklore::MappedDrives drives(table, clock);
  Walker w{drives, scan_style, {}, 0};
  w.walk("C:\\");
  w.flush();
  std::fprintf(stderr, "%lu entries\n", w.entries);
  return 0;
}
