#include "support/fake_drives.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/list_search.h"

namespace disklore::test {

namespace {

constexpr uint8_t kRestricting = attr::kHidden | attr::kSystem | attr::kDirectory;

// The components of a DOS path, "\\A\\B.C" giving A and B.C.
std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('\\', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) parts.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

FakeEntry* find_in(std::vector<FakeEntry>& entries, std::string_view name) {
  for (FakeEntry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

// The directory entries along `parts`, made as directories where missing.
std::vector<FakeEntry>& make_path(std::vector<FakeEntry>& root,
                                  const std::vector<std::string>& parts, size_t count) {
  std::vector<FakeEntry>* at = &root;
  for (size_t i = 0; i < count; ++i) {
    FakeEntry* e = find_in(*at, parts[i]);
    if (!e) {
      at->push_back(
          FakeEntry{parts[i], attr::kDirectory, 0x5A21, 0x6000, 0, {}, Reach::kWhole, ""});
      e = &at->back();
    }
    at = &e->children;
  }
  return *at;
}

// What the search of the directory at `path` (which exists) says of it.
Reach reach_of(FakeDisk& d, std::string_view path) {
  std::vector<FakeEntry>* at = &d.root;
  Reach reach = Reach::kWhole;
  for (const std::string& p : split(path)) {
    FakeEntry* e = find_in(*at, p);
    reach = e->reach;
    at = &e->children;
  }
  return reach;
}

}  // namespace

FakeDisk FakeDisk::labelled(std::string_view name) {
  FakeDisk d;
  d.label = pad_name(name);
  return d;
}

FakeDisk& FakeDisk::file(std::string_view path, uint32_t size, uint8_t attribute, uint16_t date,
                         uint16_t time) {
  auto parts = split(path);
  auto& dirv = make_path(root, parts, parts.size() - 1);
  dirv.push_back(FakeEntry{parts.back(), attribute, date, time, size, {}, Reach::kWhole, ""});
  return *this;
}

FakeDisk& FakeDisk::dir(std::string_view path, uint8_t attribute) {
  auto parts = split(path);
  auto& parent = make_path(root, parts, parts.size() - 1);
  if (!find_in(parent, parts.back()))
    parent.push_back(FakeEntry{parts.back(), attribute, 0x5A21, 0x6000, 0, {}, Reach::kWhole, ""});
  return *this;
}

FakeDisk& FakeDisk::damaged(std::string_view path, Reach why) {
  dir(path);
  auto parts = split(path);
  std::vector<FakeEntry>& parent = make_path(root, parts, parts.size() - 1);
  find_in(parent, parts.back())->reach = why;
  return *this;
}

std::vector<FakeEntry>* FakeDisk::folder(std::string_view path) {
  std::vector<FakeEntry>* at = &root;
  for (const std::string& p : split(path)) {
    FakeEntry* e = find_in(*at, p);
    if (!e || !(e->attr & attr::kDirectory)) return nullptr;
    at = &e->children;
  }
  return at;
}

bool FakeDisk::remove(std::string_view path) {
  auto parts = split(path);
  if (parts.empty()) return false;
  std::string parent_path;
  for (size_t i = 0; i + 1 < parts.size(); ++i) parent_path += "\\" + parts[i];
  std::vector<FakeEntry>* parent = folder(parent_path);
  if (!parent) return false;
  auto it = std::find_if(parent->begin(), parent->end(),
                         [&](const FakeEntry& e) { return e.name == parts.back(); });
  if (it == parent->end()) return false;
  parent->erase(it);
  return true;
}

void FakeDrives::swap(char drive) {
  auto it = slots_.find(drive);
  if (it == slots_.end() || it->second.disks.empty()) return;
  it->second.current = (it->second.current + 1) % it->second.disks.size();
}

FakeDisk* FakeDrives::disk(char drive) {
  auto it = slots_.find(drive);
  if (it == slots_.end() || it->second.disks.empty()) return nullptr;
  return &it->second.disks[it->second.current];
}

std::unique_ptr<DirSearch> FakeDrives::find_first(std::string_view spec, uint8_t attribute) {
  searches.emplace_back(spec);
  std::vector<DirEntry> found;
  // Only the "*.*" searches of the walk are served: drive, colon, path and
  // the pattern.
  FakeDisk* d = spec.size() >= 2 && spec[1] == ':' ? disk(spec[0]) : nullptr;
  size_t cut = spec.rfind('\\');
  if (!d || cut == std::string_view::npos || spec.substr(cut + 1) != "*.*")
    return std::make_unique<ListSearch>(std::move(found));
  std::string_view dir = spec.substr(2, cut - 2);
  std::vector<FakeEntry>* entries = d->folder(dir);
  if (!entries) return std::make_unique<ListSearch>(std::move(found), Reach::kNoDirectory);
  const Reach reach = reach_of(*d, dir);
  if (reach != Reach::kWhole && reach != Reach::kCut)
    return std::make_unique<ListSearch>(std::move(found), reach);
  auto wanted = [attribute](uint8_t a) { return (a & kRestricting & ~attribute) == 0; };
  if (!dir.empty() && wanted(attr::kDirectory)) {
    found.push_back(DirEntry{".", attr::kDirectory, 0x6000, 0x5A21, 0, "", ""});
    found.push_back(DirEntry{"..", attr::kDirectory, 0x6000, 0x5A21, 0, "", ""});
  }
  for (const FakeEntry& e : *entries)
    if (wanted(e.attr))
      found.push_back(DirEntry{e.name, e.attr, e.time, e.date, e.size, "", e.comment});
  return std::make_unique<ListSearch>(std::move(found), reach);
}

DiskChecksums FakeDrives::disk_checksums(char drive, const std::vector<std::string>& paths,
                                         const std::vector<uint64_t>& sizes) {
  DiskChecksums got;
  std::vector<Sums>& out = got.files;
  out.resize(paths.size());
  FakeDisk* d = disk(drive);
  for (size_t i = 0; i < paths.size(); ++i) {
    checksummed.push_back(paths[i]);
    const std::string& p = paths[i];
    const size_t cut = p.rfind('\\');
    std::vector<FakeEntry>* dir = d ? d->folder(p.substr(0, cut)) : nullptr;
    if (!dir || cut == std::string::npos) continue;
    for (const FakeEntry& e : *dir) {
      if (e.name != p.substr(cut + 1) || e.size != sizes[i]) continue;
      Sums& s = out[i];
      s.known = Sums::kAll;
      s.crc32 = sum_seed * 1000003u + e.size;
      for (size_t k = 0; k < p.size(); ++k)
        s.md5[k % 16] = static_cast<uint8_t>(s.md5[k % 16] + p[k]);
      s.sha1[0] = static_cast<uint8_t>(sum_seed);
    }
  }
  if (d) {
    Sums s;
    s.known = Sums::kCrc32;
    s.crc32 = sum_seed;
    got.images.push_back(ImageSums{"FAKE.IMG", 1474560, s});
  }
  return got;
}

std::optional<std::string> FakeDrives::read_label(char drive) {
  FakeDisk* d = disk(drive);
  if (!d) return std::nullopt;
  return d->label;
}

bool FakeDrives::create_label(char drive, std::string_view name11) {
  FakeDisk* d = disk(drive);
  if (!d || d->refuse_label_writes || d->label) return false;
  d->label = std::string(name11);
  return true;
}

bool FakeDrives::rename_label(char drive, std::string_view old11, std::string_view new11) {
  FakeDisk* d = disk(drive);
  if (!d || d->refuse_label_writes || !d->label || *d->label != old11) return false;
  d->label = std::string(new11);
  return true;
}

std::optional<FreeSpace> FakeDrives::free_space(char drive) {
  FakeDisk* d = disk(drive);
  if (!d) return std::nullopt;
  return d->space;
}

Key SwapConsole::next_key() {
  for (;;) {
    Key k = ScriptedConsole::next_key();
    if (k != Key::extended(scan::kF12)) return k;
    drives_.swap(drive_);
  }
}

void DiskPlatform::make_tables(uint16_t maxfiles, uint16_t maxdisks, uint16_t maxsubdirs) {
  ctx.settings.maxfiles = maxfiles;
  ctx.settings.maxdisks = maxdisks;
  ctx.settings.maxsubdirs = maxsubdirs;
  ASSERT_TRUE(create_tables(ctx.db, core, maxfiles, maxdisks, maxsubdirs));
}

}  // namespace disklore::test
