#include "platform/host/iso/iso_source.h"

#include <algorithm>
#include <unordered_set>

#include "platform/dos_chars.h"
#include "platform/host/disks/long_names.h"
#include "platform/host/iso/iso_names.h"
#include "platform/host/iso/iso_stream.h"
#include "platform/list_search.h"

namespace disklore::iso {

namespace {

constexpr size_t kMaxDepth = 127;                  // levels below the root, as on a FAT disk
constexpr uint64_t kWayBudget = 2 * kMaxDirBytes;  // read on the way to one directory
constexpr size_t kMaxPlaces = size_t{1} << 18;

// The components of a DOS path, upper case, "." dropped and ".." taking the
// one before it away (none above the root).
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t end = path.find_first_of("\\/", pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    std::string u(part);
    for (char& c : u) c = upcase(c);
    parts.push_back(std::move(u));
  }
  return parts;
}

std::string key_of(const std::vector<std::string>& parts, size_t count) {
  std::string key = "\\";
  for (size_t i = 0; i < count; ++i) key += parts[i] + "\\";
  return key;
}

DirEntry entry_of(const Record& r, const std::string& name) {
  DirEntry e;
  e.name = name;
  e.attr = static_cast<uint8_t>((r.is_dir() ? attr::kDirectory : 0) |
                                ((r.flags & flag::kHidden) ? attr::kHidden : 0));
  e.date = r.date;
  e.time = r.time;
  e.size = r.is_dir() ? 0 : static_cast<uint32_t>(std::min<uint64_t>(r.size, 0xFFFFFFFFu));
  return e;
}

// The long name of `r`: its Joliet name, else its Rock Ridge one.
std::string long_name_of(const Record& r, const JolietNames* joliet, bool rock_ridge) {
  if (joliet && !r.is_dir() && r.size > 0)
    if (const std::string* n = joliet->name_at(r.first.offset)) return *n;
  return rock_ridge ? cp437_from_utf8(r.rr_name) : std::string();
}

// The search of one directory whose place is known. Its records are read
// when its first entry is asked for, so that a walk which already read the
// directory by another path, and learns so from its place, costs no read
// of it.
class IsoSearch : public DirSearch {
 public:
  IsoSearch(std::shared_ptr<const Image> image, Extent at, bool root,
            std::shared_ptr<const JolietNames> joliet, bool rock_ridge)
      : image_(std::move(image)),
        at_(at),
        root_(root),
        joliet_(std::move(joliet)),
        rock_ridge_(rock_ridge) {}

  bool next(DirEntry& out) override {
    if (image_) read();
    while (i_ < dir_.records.size()) {
      const Record& r = dir_.records[i_];
      const std::string& name = names_[i_++];
      if (root_ && (r.is_self() || r.is_parent())) continue;
      out = entry_of(r, name);
      out.long_name = long_name_of(r, joliet_.get(), rock_ridge_);
      return true;
    }
    return false;
  }
  Reach reach() const override { return dir_.cut ? Reach::kCut : Reach::kWhole; }
  std::optional<uint64_t> place() const override { return at_.offset; }

 private:
  void read() {
    dir_ = read_directory(*image_, at_);
    names_ = dos_names(dir_.records);
    image_.reset();
  }

  std::shared_ptr<const Image> image_;  // until the records are read
  Extent at_;
  bool root_;
  std::shared_ptr<const JolietNames> joliet_;
  bool rock_ridge_;
  Directory dir_;
  std::vector<std::string> names_;
  size_t i_ = 0;
};

}  // namespace

const Image* IsoSource::image() {
  // The opener keeps the disk of an unchanged file: while it gives the same
  // one, so is the image, and where its directories lie.
  std::shared_ptr<media::Medium> disk = disk_->open();
  if (!disk) {
    seen_.reset();
    image_.reset();
    places_.clear();
    names_ = LongNames{};
    return nullptr;
  }
  if (disk == seen_) {
    if (places_.size() > kMaxPlaces) {
      // Many directories walked: start again from the root rather than keep
      // ever more.
      const Place root = places_.at("\\");
      places_.clear();
      places_.emplace("\\", root);
    }
    return image_.get();
  }
  seen_ = disk;
  places_.clear();
  names_ = LongNames{};
  image_ = Image::open(std::move(disk));
  if (image_ && image_->usable())
    places_.emplace("\\", Place{image_->root(), Reach::kWhole, 0, ""});
  return image_.get();
}

const IsoSource::LongNames& IsoSource::long_names() {
  if (names_.read) return names_;
  names_.read = true;
  if (const std::optional<Extent> j = image_->joliet_root())
    names_.joliet = JolietNames::read(*image_, *j);
  // The mark stands in the System Use area of the root's own record.
  const Directory root = read_directory(*image_, image_->root());
  names_.rock_ridge =
      !root.records.empty() && root.records[0].is_self() && root.records[0].rr_marked;
  return names_;
}

IsoSource::Listing IsoSource::read_listing(const std::string& key, const Place& p) {
  Listing l;
  l.dir = read_directory(*image_, p.at);
  l.names = dos_names(l.dir.records);
  // The directories on the way here, to know an entry that leads back.
  std::unordered_set<uint64_t> way{p.at.offset};
  for (const Place* up = &p; !up->parent.empty();) {
    auto it = places_.find(up->parent);
    if (it == places_.end()) break;
    up = &it->second;
    way.insert(up->at.offset);
  }
  for (size_t i = 0; i < l.dir.records.size(); ++i) {
    const Record& r = l.dir.records[i];
    if (!r.is_dir() || r.is_self() || r.is_parent()) continue;
    Place child{r.first, Reach::kWhole, p.depth + 1, key};
    if (way.count(child.at.offset))
      child.reach = Reach::kLoop;
    else if (child.depth > kMaxDepth)
      child.reach = Reach::kTooDeep;
    places_.try_emplace(key + l.names[i] + "\\", std::move(child));
  }
  return l;
}

const IsoSource::Place* IsoSource::place(const std::string& key, Reach& why, uint64_t& budget) {
  auto found = places_.find(key);
  if (found == places_.end() && key != "\\") {
    // Not met yet: its parent is listed, which finds where it lies.
    const size_t cut = key.find_last_of('\\', key.size() - 2);
    const std::string parent = key.substr(0, cut + 1);
    const Place* up = place(parent, why, budget);
    if (!up) return nullptr;
    if (budget < up->at.bytes) {
      why = Reach::kTooDeep;
      return nullptr;
    }
    budget -= up->at.bytes;
    read_listing(parent, *up);
    found = places_.find(key);
  }
  if (found == places_.end()) {
    why = Reach::kNoDirectory;
    return nullptr;
  }
  if (found->second.reach != Reach::kWhole) {
    why = found->second.reach;
    return nullptr;
  }
  return &found->second;
}

const IsoSource::Place* IsoSource::find(const std::string& key, Reach& why) {
  if (!image()) {
    why = Reach::kNoDirectory;
    return nullptr;
  }
  if (!image_->usable()) {
    // No directory can be found: the root is there, unread.
    why = key == "\\" ? Reach::kCut : Reach::kNoDirectory;
    return nullptr;
  }
  const size_t depth = static_cast<size_t>(std::count(key.begin(), key.end(), '\\')) - 1;
  if (depth > kMaxDepth) {
    why = Reach::kTooDeep;
    return nullptr;
  }
  uint64_t budget = kWayBudget;
  return place(key, why, budget);
}

std::optional<IsoSource::Listing> IsoSource::listing(const std::string& key, Reach& why) {
  const Place* p = find(key, why);
  if (!p) return std::nullopt;
  return read_listing(key, *p);
}

std::optional<std::string> IsoSource::label() {
  if (!image()) return std::nullopt;
  std::string l = image_->volume_id().substr(0, 11);
  for (char& c : l)
    if (c == '\0') c = ' ';
  if (l.find_first_not_of(' ') == std::string::npos) return std::nullopt;
  l.resize(11, ' ');
  return l;
}

std::unique_ptr<DirSearch> IsoSource::list(std::string_view dir) {
  const std::vector<std::string> parts = components(dir);
  const std::string key = key_of(parts, parts.size());
  Reach why = Reach::kNoDirectory;
  const Place* p = find(key, why);
  if (!p) return std::make_unique<ListSearch>(std::vector<DirEntry>{}, why);
  const LongNames& n = long_names();
  return std::make_unique<IsoSearch>(image_, p->at, key == "\\", n.joliet, n.rock_ridge);
}

std::optional<FreeSpace> IsoSource::free_space() {
  if (!image()) return std::nullopt;
  const uint32_t block = image_->usable() ? image_->block_bytes() : kSectorBytes;
  return FreeSpace{1, 0, block, image_->volume_blocks()};
}

std::unique_ptr<Stream> IsoSource::open_read(std::string_view path) {
  std::vector<std::string> parts = components(path);
  if (parts.empty()) return nullptr;
  const std::string name = parts.back();
  Reach why = Reach::kNoDirectory;
  std::optional<Listing> l = listing(key_of(parts, parts.size() - 1), why);
  if (!l) return nullptr;
  for (size_t i = 0; i < l->dir.records.size(); ++i) {
    const Record& r = l->dir.records[i];
    if (l->names[i] != name) continue;
    if (r.is_dir()) return nullptr;
    return std::make_unique<FileStream>(image_, r.extents());
  }
  return nullptr;
}

std::string IsoSource::describe() const {
  const std::string& path = disk_->path();
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace disklore::iso
