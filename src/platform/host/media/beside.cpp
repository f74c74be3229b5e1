#include "platform/host/media/beside.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "platform/host/media/file_medium.h"

namespace disklore::media {

namespace {

char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

bool is_regular(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The one name in `folder` equal to `name` without regard to ASCII case.
std::string only_match(const std::string& folder, std::string_view name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  std::vector<std::string> found;
  while (const dirent* e = ::readdir(dir))
    if (same_ignoring_case(e->d_name, name)) found.emplace_back(e->d_name);
  ::closedir(dir);
  return found.size() == 1 ? found.front() : std::string();
}

// The member of `members` named `base` in `folder` of the archive: that
// name, else the one that matches it without regard to ASCII case.
std::unique_ptr<Medium> open_member(ArchiveFiles& members, const std::string& folder,
                                    std::string_view base) {
  const std::vector<std::string>& paths = members.paths();
  size_t exact = paths.size(), loose = paths.size(), loose_count = 0;
  for (size_t k = 0; k < paths.size(); ++k) {
    const std::string_view p = paths[k];
    if (p.size() <= folder.size() || p.substr(0, folder.size()) != folder) continue;
    const std::string_view name = p.substr(folder.size());
    if (name.find('/') != std::string_view::npos) continue;
    if (name == base && exact == paths.size()) exact = k;
    if (same_ignoring_case(name, base)) loose = k, ++loose_count;
  }
  if (exact < paths.size()) return members.open(exact);
  if (loose_count == 1) return members.open(loose);
  return nullptr;
}

}  // namespace

Beside beside_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  Beside at;
  at.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  at.own_name = slash == std::string::npos ? path : path.substr(slash + 1);
  return at;
}

std::string_view base_name(std::string_view name) {
  const size_t cut = name.find_last_of("/\\");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

std::unique_ptr<Medium> open_beside(const Beside& at, std::string_view name) {
  const std::string_view base = base_name(name);
  if (base.empty() || base == "." || base == ".." || base.find('\0') != std::string_view::npos)
    return nullptr;
  if (at.members) return open_member(*at.members, at.folder, base);
  const std::string path = path_beside(at, base);
  // A name missing from the folder, or found there without regard to
  // case, may be found otherwise once the folder changes: it is watched.
  if (at.opened && (path.empty() || path != at.folder + "/" + std::string(base)))
    at.opened->push_back(at.folder + "/");
  if (path.empty()) return nullptr;
  if (at.opened) at.opened->push_back(path);
  return open_file_medium(path, Access::kRead);
}

std::string path_beside(const Beside& at, std::string_view name) {
  const std::string_view base = base_name(name);
  if (base.empty() || base == "." || base == ".." || base.find('\0') != std::string_view::npos)
    return {};
  std::string path = at.folder + "/" + std::string(base);
  if (is_regular(path)) return path;
  const std::string other = only_match(at.folder, base);
  if (other.empty()) return {};
  path = at.folder + "/" + other;
  return is_regular(path) ? path : std::string();
}

}  // namespace disklore::media
