#include "platform/host/drives/archive_source.h"

#include <cstring>

#include "platform/host/media/spill_buffer.h"

namespace disklore {

namespace {

using archives::ArchiveTree;
using archives::Folder;
using archives::Item;

constexpr size_t kHeadBytes = 512;
constexpr size_t kBlock = size_t{64} << 10;
// A file whose start shows no archive is looked at for one behind other
// bytes only when it is small: a program read whole, any other file to its
// end without being kept.
constexpr uint64_t kMostProgramBytes = uint64_t{16} << 20;
// Where a ZIP's end record lies: in the last 22 bytes and the longest
// comment before them.
constexpr size_t kZipTail = 22 + 65535;
constexpr std::string_view kZipEnd{"PK\x05\x06", 4};
constexpr size_t kSkipPiece = size_t{16} << 10;
constexpr uint64_t kSpillAbove = uint64_t{64} << 20;
constexpr uint64_t kKeepFree = uint64_t{256} << 20;
// The most of a member the viewer is given.
constexpr uint64_t kMostMemberRead = uint64_t{64} << 20;

// The names of a DOS path ("\\GAMES\\GAME.ZIP\\" is GAMES, GAME.ZIP).
std::vector<std::string> dos_names(std::string_view path) {
  std::vector<std::string> out;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) out.push_back(std::move(part));
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) out.push_back(std::move(part));
  return out;
}

std::string dos_path(const std::vector<std::string>& names, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += "\\" + names[i];
  return out.empty() ? "\\" : out;
}

// A search over entries read already, keeping the place of the directory
// they came from.
class ReadSearch : public DirSearch {
 public:
  ReadSearch(std::vector<DirEntry> entries, Reach reach, std::optional<uint64_t> place)
      : entries_(std::move(entries)), reach_(reach), place_(place) {}
  bool next(DirEntry& out) override {
    if (at_ >= entries_.size()) return false;
    out = std::move(entries_[at_++]);
    return true;
  }
  Reach reach() const override { return reach_; }
  std::optional<uint64_t> place() const override { return place_; }

 private:
  std::vector<DirEntry> entries_;
  size_t at_ = 0;
  Reach reach_;
  std::optional<uint64_t> place_;
};

class BytesStream : public Stream {
 public:
  explicit BytesStream(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t read(void* buffer, size_t n) override {
    const size_t k = std::min(n, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, k);
    at_ += k;
    return k;
  }
  size_t write(const void*, size_t) override { return 0; }
  bool flush() override { return false; }
  bool close() override { return true; }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

DirEntry as_directory(const DirEntry& file) {
  DirEntry d;
  d.name = file.name;
  d.long_name = file.long_name;
  d.attr = attr::kDirectory;
  d.date = file.date;
  d.time = file.time;
  return d;
}

// The entries of a folder inside an archive: "." and "..", then its
// files and folders, an archive inside as a file and a directory.
std::vector<DirEntry> folder_entries(const Folder& f, const ArchiveTree& tree) {
  std::vector<DirEntry> out;
  out.reserve(f.items.size() + 2);
  for (const char* dot : {".", ".."}) {
    DirEntry d;
    d.name = dot;
    d.attr = attr::kDirectory;
    d.date = tree.date;
    d.time = tree.time;
    out.push_back(std::move(d));
  }
  for (const Item& it : f.items) {
    out.push_back(it.entry);
    if (it.nested) out.push_back(as_directory(it.entry));
  }
  return out;
}

size_t read_full(Stream& s, char* to, size_t n) {
  size_t got = 0;
  while (got < n) {
    const size_t k = s.read(to + got, n - got);
    if (k == 0) break;
    got += k;
  }
  return got;
}

// Whether the rest of `s`, `left` bytes, ends with a ZIP end record
// within its last kZipTail bytes, where the longest comment still leaves
// it. A stream has no seek: the bytes before are read into a small scratch
// piece and dropped, so that only the last kZipTail bytes are ever held.
bool zip_end_in_tail(Stream& s, uint64_t left) {
  const std::unique_ptr<char[]> piece(new char[kSkipPiece]);
  for (uint64_t skip = left > kZipTail ? left - kZipTail : 0; skip > 0;) {
    const size_t n =
        read_full(s, piece.get(), static_cast<size_t>(std::min<uint64_t>(skip, kSkipPiece)));
    if (n == 0) return false;
    skip -= n;
  }
  std::string tail(kZipTail, '\0');
  tail.resize(read_full(s, tail.data(), tail.size()));
  return tail.find(kZipEnd) != std::string::npos;
}

}  // namespace

ArchiveSource::ArchiveSource(std::unique_ptr<DiskSource> base, bool descriptions,
                             std::shared_ptr<archives::Unpacker> unpacker)
    : base_(std::move(base)), descriptions_(descriptions), unpacker_(std::move(unpacker)) {}

void ArchiveSource::release() {
  kept_.clear();
  kept_items_ = 0;
  if (unpacker_) unpacker_->stop();
  base_->release();
}

std::unique_ptr<media::Medium> ArchiveSource::open_medium(const std::string& path, uint64_t size,
                                                          bool known) {
  std::unique_ptr<Stream> s = base_->open_read(path);
  if (!s) return nullptr;
  std::string head(kHeadBytes, '\0');
  head.resize(read_full(*s, head.data(), head.size()));
  if (!known && !archives::may_be_archive(head, false)) {
    // Only a small file is looked at further. A program is read whole for
    // an archive anywhere behind it; any other file may still end as a
    // ZIP (behind other bytes), which only its last bytes tell: it is read
    // again, whole, only when they do.
    if (size > kMostProgramBytes) return nullptr;
    if (head.compare(0, 2, "MZ") != 0) {
      if (head.size() == kHeadBytes &&
          !zip_end_in_tail(*s, size - std::min<uint64_t>(size, head.size())))
        return nullptr;
      if (head.size() < kHeadBytes && head.find(kZipEnd) == std::string::npos) return nullptr;
      s = base_->open_read(path);
      if (!s) return nullptr;
      head.resize(read_full(*s, head.data(), head.size()));
    }
  }
  media::SpillBuffer buf(kSpillAbove, kKeepFree);
  if (!known) buf.expect(size);
  if (!buf.append(reinterpret_cast<const uint8_t*>(head.data()), head.size())) return nullptr;
  // Not zero-filled: every byte used is read first.
  const std::unique_ptr<char[]> block(new char[kBlock]);
  for (size_t n; head.size() == kHeadBytes && (n = read_full(*s, block.get(), kBlock)) > 0;) {
    if (buf.size() + n > kMostArchiveBytes ||
        !buf.append(reinterpret_cast<const uint8_t*>(block.get()), n))
      return nullptr;
    if (n < kBlock) break;
  }
  return buf.take();
}

std::shared_ptr<const ArchiveTree> ArchiveSource::read_file(const std::string& path,
                                                            const DirEntry& entry, bool* damaged) {
  *damaged = false;
  if (entry.size < 4 && entry.size != 0) return nullptr;
  if (entry.size > kMostArchiveBytes) return nullptr;
  std::unique_ptr<media::Medium> m = open_medium(path, entry.size, false);
  if (!m) return nullptr;
  const std::optional<archives::Format> format = archives::recognise(*m, unpacker_.get());
  if (!format) return nullptr;
  archives::ReadOptions o;
  o.descriptions = descriptions_;
  o.date = entry.date;
  o.time = entry.time;
  o.unpacker = unpacker_.get();
  std::string why;
  std::shared_ptr<const ArchiveTree> tree = archives::read_archive(*m, *format, o, &why);
  *damaged = !tree || tree->cut;
  return tree;
}

void ArchiveSource::keep(const std::string& path, std::shared_ptr<const ArchiveTree> tree) {
  if (kept_items_ + tree->items > kMostKeptItems) {
    kept_.clear();
    kept_items_ = 0;
  }
  kept_items_ += tree->items;
  kept_[path] = std::move(tree);
}

std::optional<ArchiveSource::Found> ArchiveSource::kept_holding(
    const std::vector<std::string>& names) const {
  for (size_t k = names.size(); k > 0 && !kept_.empty(); --k) {
    auto it = kept_.find(dos_path(names, k));
    if (it != kept_.end())
      return Found{it->second, it->first, {names.begin() + static_cast<long>(k), names.end()}};
  }
  return std::nullopt;
}

std::optional<ArchiveSource::Found> ArchiveSource::archive_holding(
    const std::vector<std::string>& names) {
  if (std::optional<Found> f = kept_holding(names)) return f;
  // Not kept: the first name on the way that is a file of the disk.
  for (size_t k = 1; k <= names.size(); ++k) {
    const std::string path = dos_path(names, k);
    if (!base_->open_read(path)) continue;
    std::unique_ptr<DirSearch> parent = base_->list(k == 1 ? "\\" : dos_path(names, k - 1) + "\\");
    DirEntry e;
    while (parent && parent->next(e))
      if (e.name == names[k - 1] && !(e.attr & (attr::kDirectory | attr::kLabel))) {
        bool damaged = false;
        std::shared_ptr<const ArchiveTree> tree = read_file(path, e, &damaged);
        if (!tree) return std::nullopt;
        keep(path, tree);
        return Found{tree, path, {names.begin() + static_cast<long>(k), names.end()}};
      }
    return std::nullopt;
  }
  return std::nullopt;
}

std::unique_ptr<DirSearch> ArchiveSource::inside(const Found& f) const {
  const ArchiveTree* holder = nullptr;
  if (const Folder* folder = archives::find_folder(*f.tree, f.inside, &holder))
    return std::make_unique<ReadSearch>(folder_entries(*folder, *holder), Reach::kWhole,
                                        std::nullopt);
  return std::make_unique<ReadSearch>(std::vector<DirEntry>{}, Reach::kNoDirectory, std::nullopt);
}

std::unique_ptr<DirSearch> ArchiveSource::list(std::string_view dir) {
  const std::vector<std::string> names = dos_names(dir);
  if (std::optional<Found> f = kept_holding(names)) return inside(*f);
  std::unique_ptr<DirSearch> s = base_->list(dir);
  std::vector<DirEntry> entries;
  DirEntry e;
  while (s && s->next(e)) entries.push_back(std::move(e));
  if (entries.empty() && !names.empty())
    if (std::optional<Found> f = archive_holding(names)) return inside(*f);
  if (!s) return nullptr;
  // The disk's own directory: its archives are read afresh.
  const std::string prefix = names.empty() ? "\\" : dos_path(names, names.size()) + "\\";
  for (auto it = kept_.lower_bound(prefix); it != kept_.end() && it->first.starts_with(prefix);)
    if (it->first.find('\\', prefix.size()) == std::string::npos) {
      kept_items_ -= std::min(kept_items_, it->second->items);
      it = kept_.erase(it);
    } else {
      ++it;
    }
  std::vector<DirEntry> out;
  out.reserve(entries.size());
  bool cut = false;
  for (DirEntry& d : entries) {
    out.push_back(std::move(d));
    const DirEntry& file = out.back();
    if (file.attr & (attr::kDirectory | attr::kLabel)) continue;
    bool damaged = false;
    const std::string path = prefix + file.name;
    std::shared_ptr<const ArchiveTree> tree = read_file(path, file, &damaged);
    cut = cut || damaged;
    if (!tree) continue;
    if (out.back().comment.empty()) out.back().comment = tree->comment;
    DirEntry folder = as_directory(out.back());
    out.push_back(std::move(folder));
    keep(path, std::move(tree));
  }
  Reach reach = s->reach();
  if (cut && reach == Reach::kWhole) reach = Reach::kCut;
  return std::make_unique<ReadSearch>(std::move(out), reach, s->place());
}

std::unique_ptr<Stream> ArchiveSource::open_read(std::string_view path) {
  if (std::unique_ptr<Stream> s = base_->open_read(path)) return s;
  const std::vector<std::string> names = dos_names(path);
  std::optional<Found> f = archive_holding(names);
  if (!f) return nullptr;
  std::vector<const Item*> chain;
  const Item* item = archives::find_item(*f->tree, f->inside, &chain);
  if (!item) return nullptr;
  std::unique_ptr<media::Medium> m = open_medium(f->key, kMostArchiveBytes, true);
  if (!m) return nullptr;
  // Down through the archives inside to the one holding the member.
  const ArchiveTree* tree = f->tree.get();
  for (const Item* nested : chain) {
    const archives::Member& member = tree->members[static_cast<size_t>(nested->member)];
    std::optional<std::string> bytes = archives::member_bytes(
        tree->format, *m, member, archives::kMostNestedBytes, unpacker_.get());
    if (!bytes) return nullptr;
    m = media::make_memory_medium(std::move(*bytes));
    tree = nested->nested.get();
  }
  const archives::Member& member = tree->members[static_cast<size_t>(item->member)];
  std::optional<std::string> bytes =
      archives::member_bytes(tree->format, *m, member, kMostMemberRead, unpacker_.get());
  if (!bytes) return nullptr;
  return std::make_unique<BytesStream>(std::move(*bytes));
}

}  // namespace disklore
