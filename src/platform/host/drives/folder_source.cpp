#include "platform/host/drives/folder_source.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdlib>
#include <vector>

#include "platform/dos_chars.h"
#include "platform/host/disks/short_names.h"
#include "platform/host/drives/folder_scan.h"
#include "platform/host/drives/host_streams.h"
#include "platform/list_search.h"

namespace disklore {

namespace {

DirEntry dot_entry(const struct stat& st, const char* name) {
  DirEntry e = dos_entry("", st);
  e.name = name;
  return e;
}

std::string parent_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

FolderSource::FolderSource(std::string root, std::optional<std::string> label)
    : root_(std::move(root)), label_(std::move(label)), tree_(root_) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  tree_ = FolderTree(root_);
  if (label_) label_ = given_label(*label_);
}

bool FolderSource::present() const {
  struct stat st;
  return stat(root_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> FolderSource::label() {
  if (!present()) return std::nullopt;
  if (label_) return label_;
  char* real = realpath(root_.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string full(real);
  free(real);
  size_t slash = full.find_last_of('/');
  return folder_label(slash == std::string::npos ? full : full.substr(slash + 1));
}

std::unique_ptr<DirSearch> FolderSource::list(std::string_view dir) {
  std::vector<DirEntry> out;
  bool is_dir = false;
  struct stat parent {};
  std::optional<std::string> host = tree_.resolve(dir, LastPart::kMustExist, &is_dir, &parent);
  if (host && is_dir) {
    struct stat self {};
    std::vector<DirEntry> entries = tree_.entries(*host, &self);
    if (*host == root_) return std::make_unique<ListSearch>(std::move(entries));
    // "." and ".." from the statuses already taken on the way here.
    if (self.st_nlink == 0 && stat(host->c_str(), &self) != 0) self.st_nlink = 0;
    if (parent.st_nlink == 0 && stat(parent_of(*host).c_str(), &parent) != 0) parent.st_nlink = 0;
    out.reserve(entries.size() + 2);
    if (self.st_nlink != 0) out.push_back(dot_entry(self, "."));
    if (parent.st_nlink != 0) out.push_back(dot_entry(parent, ".."));
    for (DirEntry& e : entries) out.push_back(std::move(e));
  }
  return std::make_unique<ListSearch>(std::move(out));
}

std::optional<FreeSpace> FolderSource::free_space() {
  struct statvfs vfs;
  if (!present() || statvfs(root_.c_str(), &vfs) != 0) return std::nullopt;
  uint64_t fragment = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  return dos_free_space(fragment, vfs.f_blocks, vfs.f_bavail);
}

std::unique_ptr<Stream> FolderSource::open_read(std::string_view path) {
  bool is_dir = true;
  std::optional<std::string> host = tree_.resolve(path, LastPart::kMustExist, &is_dir);
  if (!host || is_dir) return nullptr;
  return open_host_file(*host, OpenMode::kReadBinary);
}

std::optional<std::string> FolderSource::host_path(std::string_view path) {
  // The caller is about to write, rename or remove: nothing kept may hide
  // that change from the next listing.
  tree_.forget();
  if (!present()) return std::nullopt;
  return tree_.resolve(path, LastPart::kMayBeNew);
}

FreeSpace dos_free_space(uint64_t fragment, uint64_t blocks, uint64_t available) {
  FreeSpace f;
  f.bytes_per_sector = 512;
  uint64_t cluster = 512, total = 0, avail = 0;
  if (fragment >= 512 && fragment <= 65536 && fragment % 512 == 0) {
    cluster = fragment;
    total = blocks;
    avail = available;
  } else {
    // A fragment size that is no whole number of sectors: count in sectors.
    total = blocks > UINT64_MAX / (fragment ? fragment : 1) ? UINT64_MAX / 512
                                                            : blocks * fragment / 512;
    avail = available > UINT64_MAX / (fragment ? fragment : 1) ? UINT64_MAX / 512
                                                               : available * fragment / 512;
  }
  uint64_t most = 0xFFFFFFFFull / cluster;
  if (total > most) total = most;
  if (avail > total) avail = total;
  f.sectors_per_cluster = static_cast<uint32_t>(cluster / 512);
  f.total_clusters = static_cast<uint32_t>(total);
  f.free_clusters = static_cast<uint32_t>(avail);
  return f;
}

std::optional<std::string> folder_label(std::string_view folder_name) {
  std::string l;
  for (char c : folder_name) {
    if (c == ' ' || c == '.') continue;
    // One "_" for each non-ASCII character, not for each of its bytes.
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
    char u = upcase(c);
    l.push_back(short_name_char(u) ? u : '_');
    if (l.size() == 11) break;
  }
  if (l.empty()) return std::nullopt;
  l.resize(11, ' ');
  return l;
}

std::string given_label(std::string_view label) {
  std::string l(label.substr(0, 11));
  for (char& c : l) c = upcase(c);
  l.resize(11, ' ');
  return l;
}

}  // namespace disklore
