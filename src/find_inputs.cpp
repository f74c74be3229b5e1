#include "find_inputs.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/dos_chars.h"

namespace disklore {

namespace {

namespace fs = std::filesystem;

bool is_backup(const std::string& name) {
  return name.size() >= 4 && upcased(name.substr(name.size() - 4)) == ".BAK";
}

// A kind as a folder's listing gives it; none when it gives none.
fs::file_type listed_type(unsigned char d_type) {
  switch (d_type) {
    case DT_REG:
      return fs::file_type::regular;
    case DT_DIR:
      return fs::file_type::directory;
    case DT_LNK:
      return fs::file_type::symlink;
    case DT_UNKNOWN:
      return fs::file_type::none;
    default:
      return fs::file_type::unknown;  // a device, a pipe, a socket
  }
}

class Walk {
 public:
  Walk(bool no_bak, const std::function<void(const std::string&)>& complain, bool* all_read)
      : no_bak_(no_bak), complain_(complain), all_read_(all_read) {}

  // Each name's kind is the one the folder's listing gives (no call for
  // it); a name the listing gives none for is looked at.
  void folder(const std::string& path, std::vector<FindInput>& out) {
    std::error_code ec;
    std::vector<std::pair<std::string, fs::file_type>> names;
    DIR* dir = opendir(path.c_str());
    if (!dir) {
      complain_("cannot read " + path + ": " + std::generic_category().message(errno));
      *all_read_ = false;
      return;
    }
    while (const dirent* e = readdir(dir)) {
      const std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      names.emplace_back(name, listed_type(e->d_type));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const auto& [name, listed] : names) {
      std::string child = path;
      if (!child.ends_with('/')) child += '/';
      child += name;
      fs::file_type type = listed;
      if (type == fs::file_type::none) {
        type = fs::symlink_status(child, ec).type();
        if (ec) continue;  // gone since the folder was read
      }
      if (type == fs::file_type::directory) {
        folder(child, out);
        continue;
      }
      // A link is taken for what it leads to, unless that is a folder.
      if (type == fs::file_type::symlink) {
        const fs::file_status target = fs::status(child, ec);
        if (ec || !fs::is_regular_file(target)) continue;
      } else if (type != fs::file_type::regular) {
        continue;
      }
      if (no_bak_ && is_backup(name)) continue;
      out.push_back(FindInput{child, false});
    }
  }

 private:
  bool no_bak_;
  const std::function<void(const std::string&)>& complain_;
  bool* all_read_;
};

}  // namespace

std::vector<FindInput> expand_inputs(const std::vector<std::string>& named, bool no_bak,
                                     const std::function<void(const std::string&)>& complain,
                                     bool* all_read) {
  std::vector<FindInput> out;
  Walk walk(no_bak, complain, all_read);
  for (const std::string& path : named) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
      walk.folder(path, out);
    else
      out.push_back(FindInput{path, true});
  }
  return out;
}

}  // namespace disklore
