#include "find/find_backups.h"

#include <unordered_set>

#include "platform/dos_chars.h"

namespace disklore {

namespace {

// A path's folder (up to its last '/') and its name before the last '.',
// upper-cased, as one key; and whether the name ends in .BAK.
std::string key_of(const std::string& path, bool* backup) {
  const size_t slash = path.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view name = std::string_view(path).substr(start);
  const size_t dot = name.rfind('.');
  *backup = dot != std::string_view::npos && upcased(name.substr(dot)) == ".BAK";
  return path.substr(0, start) + '\0' + upcased(name.substr(0, dot));
}

}  // namespace

std::vector<bool> backups_beside_catalogues(const std::vector<std::string>& paths,
                                            const std::vector<bool>& read) {
  std::vector<std::string> keys(paths.size());
  std::vector<bool> backup(paths.size(), false);
  std::unordered_set<std::string> catalogues;
  for (size_t i = 0; i < paths.size(); ++i) {
    bool b = false;
    keys[i] = key_of(paths[i], &b);
    backup[i] = b;
    if (!b && read[i]) catalogues.insert(keys[i]);
  }
  std::vector<bool> left_out(paths.size(), false);
  for (size_t i = 0; i < paths.size(); ++i) left_out[i] = backup[i] && catalogues.contains(keys[i]);
  return left_out;
}

}  // namespace disklore
