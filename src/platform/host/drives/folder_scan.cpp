#include "platform/host/drives/folder_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/dos_chars.h"
#include "platform/host/disks/long_names.h"
#include "platform/host/disks/short_names.h"

namespace disklore {

namespace {

bool is_dot_or_dotdot(const char* n) {
  return n[0] == '.' && (!n[1] || (n[1] == '.' && !n[2]));
}

// What kind of entry a directory slot is, as the drive shows it: a file, a
// directory, or nothing (left out).
enum class Kind { kFile, kDir, kNone };

Kind kind_of(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return Kind::kFile;
  if (S_ISDIR(st.st_mode)) return Kind::kDir;
  return Kind::kNone;
}

// The kind of one entry, from the directory's own type byte where it is
// enough; a symbolic link counts only when it leads to a regular file.
Kind classify(int dfd, const dirent& d) {
  struct stat st;
  switch (d.d_type) {
    case DT_REG:
      return Kind::kFile;
    case DT_DIR:
      return Kind::kDir;
    case DT_LNK:
      if (fstatat(dfd, d.d_name, &st, 0) != 0) return Kind::kNone;
      return S_ISREG(st.st_mode) ? Kind::kFile : Kind::kNone;
    case DT_UNKNOWN:
      if (fstatat(dfd, d.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::kNone;
      if (S_ISLNK(st.st_mode)) {
        if (fstatat(dfd, d.d_name, &st, 0) != 0) return Kind::kNone;
        return S_ISREG(st.st_mode) ? Kind::kFile : Kind::kNone;
      }
      return kind_of(st);
    default:
      return Kind::kNone;
  }
}

struct DirCloser {
  DIR* d;
  ~DirCloser() { closedir(d); }
};

}  // namespace

namespace {

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool unchanged(const struct stat& kept, const struct stat& now) {
  return kept.st_dev == now.st_dev && kept.st_ino == now.st_ino &&
         same_time(kept.st_mtim, now.st_mtim) && same_time(kept.st_ctim, now.st_ctim);
}

// Looked at less than 50 ms before `now`.
bool recent(const struct timespec& seen, const struct timespec& now) {
  long long ms = (now.tv_sec - seen.tv_sec) * 1000LL + (now.tv_nsec - seen.tv_nsec) / 1000000;
  return ms >= 0 && ms < 50;
}

// Whether names read at `now` can be kept: the directory's last change lies
// well before, so any later change gives it a new time.
bool settled(const struct stat& st, const struct timespec& now) {
  return st.st_mtim.tv_sec + 2 < now.tv_sec && st.st_ctim.tv_sec + 2 < now.tv_sec;
}

}  // namespace

struct timespec FolderTree::system_clock(clockid_t id) {
  struct timespec t {};
  clock_gettime(id, &t);
  return t;
}

namespace {

std::shared_ptr<std::vector<FolderEntry>> read_names(DIR* d) {
  auto entries = std::make_shared<std::vector<FolderEntry>>();
  int dfd = dirfd(d);
  while (const dirent* de = readdir(d)) {
    if (is_dot_or_dotdot(de->d_name)) continue;
    Kind k = classify(dfd, *de);
    if (k == Kind::kNone) continue;
    FolderEntry e;
    e.host = de->d_name;
    e.is_dir = k == Kind::kDir;
    entries->push_back(std::move(e));
  }
  std::sort(entries->begin(), entries->end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.host < b.host; });
  std::vector<std::string> hosts;
  hosts.reserve(entries->size());
  for (const FolderEntry& e : *entries) hosts.push_back(e.host);
  std::vector<std::string> shorts = make_short_names(hosts);
  for (size_t i = 0; i < entries->size(); ++i) (*entries)[i].short_name = std::move(shorts[i]);
  return entries;
}

// Keeps no more directories than this; past it the kept names start afresh.
constexpr size_t kMostKept = 8192;

}  // namespace

FolderTree::Names FolderTree::names_of(const std::string& host_dir, DIR* dir,
                                       const struct stat& st) {
  auto it = cache_.find(host_dir);
  if (it != cache_.end()) {
    Snapshot& s = it->second;
    if (unchanged(s.st, st)) {
      s.st = st;
      s.seen = clock_(CLOCK_MONOTONIC);
      return s.names;
    }
    cache_.erase(it);
  }
  bool keep = settled(st, clock_(CLOCK_REALTIME));
  Names names = read_names(dir);
  if (keep) {
    if (cache_.size() >= kMostKept) cache_.clear();
    cache_[host_dir] = Snapshot{st, clock_(CLOCK_MONOTONIC), names};
  }
  return names;
}

FolderTree::Names FolderTree::names_at(const std::string& host_dir, struct stat& st) {
  auto it = cache_.find(host_dir);
  if (it != cache_.end() && recent(it->second.seen, clock_(CLOCK_MONOTONIC))) {
    st = it->second.st;
    return it->second.names;
  }
  // A kept, unchanged directory costs one stat; only otherwise is it opened.
  if (stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  if (it != cache_.end() && unchanged(it->second.st, st)) {
    it->second.st = st;
    it->second.seen = clock_(CLOCK_MONOTONIC);
    return it->second.names;
  }
  DIR* d = opendir(host_dir.c_str());
  if (d == nullptr) return nullptr;
  DirCloser closer{d};
  if (fstat(dirfd(d), &st) != 0) return nullptr;
  return names_of(host_dir, d, st);
}

std::vector<DirEntry> FolderTree::entries(const std::string& host_dir, struct stat* self) {
  std::vector<DirEntry> out;
  if (self) self->st_nlink = 0;
  if (!last_.host_dir.empty() && last_.host_dir == host_dir &&
      recent(last_.seen, clock_(CLOCK_MONOTONIC))) {
    struct stat now;
    if (stat(host_dir.c_str(), &now) == 0 && unchanged(last_.st, now)) {
      if (self) *self = now;
      return last_.entries;
    }
  }
  last_ = LastListing{};
  DIR* d = opendir(host_dir.c_str());
  if (d == nullptr) return out;
  DirCloser closer{d};
  struct stat dir_st;
  if (fstat(dirfd(d), &dir_st) != 0) return out;
  if (self) *self = dir_st;
  Names names = names_of(host_dir, d, dir_st);
  int dfd = dirfd(d);
  out.reserve(names->size());
  PackedTimeMemo memo;
  struct stat st;
  for (const FolderEntry& e : *names) {
    // An entry that went away (or changed kind) since the names were read
    // is left out; the others keep the names already given.
    if (fstatat(dfd, e.host.c_str(), &st, 0) != 0) continue;
    Kind k = kind_of(st);
    if (k == Kind::kNone || (k == Kind::kDir) != e.is_dir) continue;
    out.push_back(dos_entry(e.host, st, &memo));
    out.back().name = e.short_name;
    // The host name is the long name, unless the 8.3 name is that very name.
    if (e.host != e.short_name) out.back().long_name = cp437_from_utf8(e.host);
  }
  last_ = LastListing{host_dir, dir_st, clock_(CLOCK_MONOTONIC), out};
  return out;
}

std::optional<std::string> FolderTree::resolve(std::string_view dos_path, LastPart last,
                                               bool* is_dir, struct stat* parent) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i <= dos_path.size()) {
    size_t j = dos_path.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = dos_path.size();
    if (j > i) parts.push_back(dos_path.substr(i, j - i));
    i = j + 1;
  }
  // The host names chosen so far, below the root.
  std::vector<std::string> chosen;
  auto path_of = [&] {
    std::string p = root_;
    for (const std::string& c : chosen) {
      if (p.empty() || p.back() != '/') p.push_back('/');
      p += c;
    }
    return p;
  };
  bool dir = true;
  struct stat holder {};  // the directory that holds the last part found
  bool holder_known = false;
  for (size_t k = 0; k < parts.size(); ++k) {
    std::string_view part = parts[k];
    bool final_part = k + 1 == parts.size();
    if (!dir) return std::nullopt;  // a file in the middle of a path
    if (part == ".") continue;
    if (part == "..") {
      if (chosen.empty()) return std::nullopt;
      chosen.pop_back();
      holder_known = false;
      continue;
    }
    Names names = names_at(path_of(), holder);
    holder_known = names != nullptr;
    const FolderEntry* found = nullptr;
    if (names) {
      for (const FolderEntry& e : *names)
        if (same_name(e.short_name, part)) {
          found = &e;
          break;
        }
      if (!found)
        for (const FolderEntry& e : *names)
          if (e.host == part) {
            found = &e;
            break;
          }
      if (!found)
        for (const FolderEntry& e : *names)
          if (same_name(e.host, part)) {
            found = &e;
            break;
          }
    }
    if (found) {
      chosen.push_back(found->host);
      dir = found->is_dir;
    } else if (final_part && last == LastPart::kMayBeNew) {
      chosen.emplace_back(part);
      dir = false;
    } else {
      return std::nullopt;
    }
  }
  if (is_dir) *is_dir = dir;
  if (parent && holder_known) *parent = holder;
  return path_of();
}

}  // namespace disklore
