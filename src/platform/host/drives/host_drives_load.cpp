// HostDrives::load, kept apart so that only a program that loads the real
// drives links the FAT and ISO 9660 readers.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "platform/host/archives/helper_library.h"
#include "platform/host/drives/host_drives.h"
#include "platform/host/drives/image_source.h"
#include "platform/host/fat/fat_source.h"

namespace disklore {

namespace {

std::string home_folder() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string current_directory() {
  std::string buf(4096, '\0');
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.c_str();
}

bool readable_file(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The map of `st` is the user's own: owned by the user, and writable by no
// one else (by the group only when it is the user's own group).
bool own_file(const struct stat& st) {
  if (st.st_uid != geteuid() || (st.st_mode & S_IWOTH)) return false;
  return !(st.st_mode & S_IWGRP) || st.st_gid == getegid();
}

// The text of the map at `path` and whether it is the user's own; none
// when it cannot be read. The file is looked at through the one opening
// it is read from.
std::optional<std::string> read_map(const std::string& path, bool& own) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  own = own_file(st);
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

std::unique_ptr<HostDrives> HostDrives::load(Clock& clock, Console& console) {
  Setup s;
  s.home = home_folder();
  s.cwd = current_directory();
  struct stat st;
  s.has_floppy = stat("/dev/fd0", &st) == 0 && S_ISBLK(st.st_mode);
  // One opener a path, shared by the disks read from it (each partition
  // of a hard disk), so that a container is unpacked once, when its disk
  // is first read, and not again for each partition.
  // A 7z file of the map is read through the archive helper, started when
  // such a disk is first read.
  auto openers = std::make_shared<std::map<std::string, std::shared_ptr<media::DiskOpener>>>();
  media::UnpackHelp help{
      std::make_shared<archives::HelperLibrary>(archives::unpacker_beside_this_program())};
  auto opener = [openers, help](const std::string& path) {
    std::shared_ptr<media::DiskOpener>& o = (*openers)[path];
    if (!o) o = std::make_shared<media::DiskOpener>(path, nullptr, help);
    return o;
  };
  s.open_image = [opener](const std::string& path) { return make_image_source(opener(path), 0); };
  // Nothing is unpacked at start-up: a box of compressed images would all
  // be, before the first screen. The partitions are counted on what reads
  // in place (an image, a device, a virtual disk); a compressed or
  // archived disk is one disk of the list, its first FAT volume.
  s.count_partitions = count_fat_partitions;
  s.open_partition = [opener](const std::string& path, int partition) {
    return make_image_source(opener(path), partition);
  };

  std::string config;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    config = std::string(x) + "/disklore/drives";
  else
    config = s.home + "/.config/disklore/drives";
  std::string map_path;
  if (readable_file("DISKLORE.DRV")) {
    map_path = "DISKLORE.DRV";
  } else if (readable_file(config)) {
    map_path = config;
  }
  std::vector<std::string> unread;
  if (!map_path.empty()) {
    s.map_name = map_path;
    if (std::optional<std::string> text = read_map(map_path, s.map_is_own))
      s.map_text = std::move(*text);
    else
      unread.push_back(map_path + ": cannot be read; the drives are the defaults");
  }
  std::unique_ptr<HostDrives> host = build(s, clock, console);
  host->diagnostics_.insert(host->diagnostics_.begin(), unread.begin(), unread.end());
  return host;
}

}  // namespace disklore
