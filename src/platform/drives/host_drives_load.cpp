// HostDrives::load, kept apart so that only a program that loads the real
// drives links the FAT reader.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/drives/host_drives.h"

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

}  // namespace

std::unique_ptr<HostDrives> HostDrives::load(Clock& clock, Console& console) {
  Setup s;
  s.home = home_folder();
  s.cwd = current_directory();
  struct stat st;
  s.has_floppy = stat("/dev/fd0", &st) == 0 && S_ISBLK(st.st_mode);
  s.open_image = [](const std::string& path) { return make_fat_source(path); };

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
    std::ifstream in(map_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad() || !in.is_open())
      unread.push_back(map_path + ": cannot be read; the drives are the defaults");
    else
      s.map_text = text.str();
  }
  std::unique_ptr<HostDrives> host = build(s, clock, console);
  host->diagnostics_.insert(host->diagnostics_.begin(), unread.begin(), unread.end());
  return host;
}

}  // namespace disklore
