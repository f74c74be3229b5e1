#include "find_inputs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/dos_chars.h"

namespace disklore {

namespace {

namespace fs = std::filesystem;

bool is_backup(const std::string& name) {
  return name.size() >= 4 && upcased(name.substr(name.size() - 4)) == ".BAK";
}

class Walk {
 public:
  Walk(bool no_bak, const std::function<void(const std::string&)>& complain, bool* all_read)
      : no_bak_(no_bak), complain_(complain), all_read_(all_read) {}

  void folder(const std::string& path, std::vector<FindInput>& out) {
    std::error_code ec;
    fs::directory_iterator it(path, ec), end;
    std::vector<std::string> names;
    for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
    if (ec) {
      complain_("cannot read " + path + ": " + ec.message());
      *all_read_ = false;
      return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      std::string child = path;
      if (!child.ends_with('/')) child += '/';
      child += name;
      const fs::file_status link = fs::symlink_status(child, ec);
      if (ec) continue;  // gone since the folder was read
      if (fs::is_directory(link)) {
        folder(child, out);
        continue;
      }
      // A link is taken for what it leads to, unless that is a folder.
      const fs::file_status target = fs::status(child, ec);
      if (ec || !fs::is_regular_file(target)) continue;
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
