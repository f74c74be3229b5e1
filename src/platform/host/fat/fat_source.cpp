// The disk source for FAT images and devices. Every call asks the disk's
// opener for the disk, which looks at the image's status (a device is
// opened anew): while it gives the disk already seen, the volume opened on
// it is kept, with its FAT as far as it has been read and the places of the
// directories met, so that a walk opens the volume once; a changed or
// replaced image, a new device opening, or a disk that left the drive has
// the volume opened afresh, so that a diskette changed between two prompts
// is seen.

#include "platform/host/fat/fat_source.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dos_chars.h"
#include "platform/host/fat/dir_entry.h"
#include "platform/host/fat/directory.h"
#include "platform/host/fat/file_stream.h"
#include "platform/host/fat/label.h"
#include "platform/host/fat/long_name.h"
#include "platform/host/fat/volume.h"
#include "platform/host/media/file_medium.h"
#include "platform/host/media/unpack.h"
#include "platform/list_search.h"

namespace disklore {

namespace {

using fat::Volume;

// Where the directories met so far lie, by upper-case DOS path ("\\A\\B\\"),
// while the disk stays the one opened: a walk then finds each directory it
// lists without reading the way down to it again. Without it a directory
// of thousands of entries all linked to one other directory would have the
// way down read once for each of them.
struct Places {
  struct Place {
    fat::DirRef ref;
    std::string parent;  // its parent's path; empty for the root
    size_t depth = 0;
  };
  static constexpr size_t kMost = size_t{1} << 18;
  std::unordered_map<std::string, Place> by_path;

  // The place of a subdirectory entry `slot` of the directory at `parent`.
  void add_child(const std::string& parent, size_t depth, const fat::Geometry& g,
                 const uint8_t* slot) {
    if (by_path.size() >= kMost || depth + 1 >= fat::kMaxDepth) return;
    const uint32_t c = fat::first_cluster(slot, g.type);
    // A start cluster that is no data cluster is left to the path's own
    // reading, which tells why it leads nowhere.
    if (!g.is_cluster(c)) return;
    const std::string name = fat::to_dir_entry(slot).name;
    if (name == "." || name == "..") return;
    by_path.emplace(parent + upcased(name) + "\\", Place{fat::DirRef{false, c}, parent, depth + 1});
  }

  // Whether `p` lies on the way down to itself: an entry that leads back
  // into its own path.
  bool on_own_path(const Place& p, const fat::DirRef& root) const {
    if (p.ref == root) return true;
    for (std::string up = p.parent; !up.empty();) {
      auto it = by_path.find(up);
      if (it == by_path.end()) return false;
      if (it->second.ref == p.ref) return true;
      up = it->second.parent;
    }
    return false;
  }
};

// The upper-case key of a DOS path, ending in "\\"; none for a path with
// "." or ".." in it, which goes the long way.
std::optional<std::string> path_key(std::string_view dir) {
  std::string key = upcased(dir);
  if (key.empty() || key[0] != '\\') return std::nullopt;
  if (key.back() != '\\') key += '\\';
  for (size_t at = 1; at < key.size();) {
    const size_t end = key.find('\\', at);
    const std::string_view part(key.data() + at, end - at);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    at = end + 1;
  }
  return key;
}

std::string parent_of(const std::string& key) {
  const size_t cut = key.find_last_of('\\', key.size() - 2);
  return key.substr(0, cut + 1);
}

// The search of one directory found on the disk. Its slots are read when
// its first entry is asked for, so that a walk which already read the
// directory by another path, and learns so from its place, costs no read
// of it. A directory longer than a directory may be, or partly unreadable,
// gives what could be read, as a cut.
class FatSearch : public DirSearch {
 public:
  FatSearch(std::shared_ptr<Volume> v, fat::DirRef dir, std::shared_ptr<Places> places = nullptr,
            std::string key = "", size_t depth = 0)
      : v_(std::move(v)),
        dir_(dir),
        places_(std::move(places)),
        key_(std::move(key)),
        depth_(depth) {}

  bool next(DirEntry& out) override {
    if (v_) read();
    while (at_ < slots_.count()) {
      const uint8_t* s = slots_.slot(at_++);
      const fat::Slot kind = fat::slot_kind(s);
      if (kind == fat::Slot::kLongName) {
        long_name_.take(s);
        continue;
      }
      if (kind != fat::Slot::kEntry || fat::has_unusable_name(s)) {
        long_name_.drop();
        continue;
      }
      std::string long_name = long_name_.finish(s);
      // "." and ".." belong to subdirectories; the root never shows them.
      if (in_root_ && s[0] == '.') continue;
      out = fat::to_dir_entry(s);
      out.long_name = std::move(long_name);
      return true;
    }
    return false;
  }
  Reach reach() const override { return slots_.cut() ? Reach::kCut : Reach::kWhole; }
  // The fixed root of FAT12/16 has no cluster: 0, which no other directory has.
  std::optional<uint64_t> place() const override { return dir_.fixed_root ? 0 : dir_.cluster; }

 private:
  void read() {
    in_root_ = dir_ == fat::root_directory(v_->geometry());
    slots_ = fat::read_directory(*v_, dir_);
    if (places_) {
      for (size_t i = 0; i < slots_.count(); ++i) {
        const uint8_t* s = slots_.slot(i);
        if (fat::slot_kind(s) == fat::Slot::kEntry && !fat::has_unusable_name(s) &&
            (s[0x0B] & attr::kDirectory))
          places_->add_child(key_, depth_, v_->geometry(), s);
      }
    }
    v_.reset();
  }

  std::shared_ptr<Volume> v_;  // until the slots are read
  fat::DirRef dir_;
  std::shared_ptr<Places> places_;  // where to note the subdirectories' places
  std::string key_;                 // this directory's path there
  size_t depth_;
  bool in_root_ = false;
  fat::DirSlots slots_;
  size_t at_ = 0;
  fat::LongNameSlots long_name_;  // the long-name slots before the next entry
};

// The search of `dir`: none, with the reason, for a directory too deep, on
// a loop or missing. A directory whose place is known is not looked for
// again; one found the long way has its place noted.
std::unique_ptr<DirSearch> list_directory(std::shared_ptr<Volume> v, std::string_view dir,
                                          Places& places, const std::shared_ptr<Places>& keep) {
  const std::optional<std::string> key = path_key(dir);
  const fat::DirRef root = fat::root_directory(v->geometry());
  if (key && *key == "\\") return std::make_unique<FatSearch>(std::move(v), root, keep, *key, 0);
  if (key) {
    auto it = places.by_path.find(*key);
    if (it != places.by_path.end()) {
      if (places.on_own_path(it->second, root))
        return std::make_unique<ListSearch>(std::vector<DirEntry>{}, Reach::kLoop);
      const Places::Place p = it->second;
      return std::make_unique<FatSearch>(std::move(v), p.ref, keep, *key, p.depth);
    }
  }
  Reach why = Reach::kNoDirectory;
  const std::optional<fat::DirRef> ref = fat::resolve_directory(*v, dir, nullptr, &why);
  if (!ref) return std::make_unique<ListSearch>(std::vector<DirEntry>{}, why);
  if (!key) return std::make_unique<FatSearch>(std::move(v), *ref);
  const size_t depth = static_cast<size_t>(std::count(key->begin(), key->end(), '\\')) - 1;
  if (places.by_path.size() < Places::kMost)
    places.by_path.emplace(*key, Places::Place{*ref, parent_of(*key), depth});
  return std::make_unique<FatSearch>(std::move(v), *ref, keep, *key, depth);
}

class FatSource : public DiskSource {
 public:
  FatSource(std::shared_ptr<media::DiskOpener> disk, int partition)
      : disk_(std::move(disk)), partition_(partition) {}

  std::optional<std::string> label() override {
    const auto v = volume();
    if (!v) return std::nullopt;
    return fat::read_label(*v);
  }

  std::unique_ptr<DirSearch> list(std::string_view dir) override {
    std::shared_ptr<Volume> v = volume();
    // An image that does not open (gone, or no FAT disk) has no directory.
    if (!v) return std::make_unique<ListSearch>(std::vector<DirEntry>{}, Reach::kNoDirectory);
    return list_directory(std::move(v), dir, *places_, places_);
  }

  bool create_label(std::string_view name11, const DateTime& now) override {
    const auto v = Volume::open(disk_->open_for_writing(), partition_);
    const bool done = v && fat::create_label(*v, name11, now);
    forget();  // written through an opening of its own: the next read opens afresh
    return done;
  }

  bool rename_label(std::string_view old11, std::string_view new11, const DateTime& now) override {
    const auto v = Volume::open(disk_->open_for_writing(), partition_);
    const bool done = v && fat::rename_label(*v, old11, new11, now);
    forget();
    return done;
  }

  std::optional<FreeSpace> free_space() override {
    const auto v = volume();
    if (!v) return std::nullopt;
    const fat::Geometry& g = v->geometry();
    return FreeSpace{g.sectors_per_cluster, v->count_free(), g.bytes_per_sector, g.clusters};
  }

  std::unique_ptr<Stream> open_read(std::string_view path) override {
    std::shared_ptr<Volume> v = volume();
    if (!v) return nullptr;
    std::string_view name;
    const std::optional<fat::DirRef> dir = fat::resolve_directory(*v, path, &name);
    const std::optional<std::string> wanted = fat::fcb_name(name);
    if (!dir || !wanted) return nullptr;
    const fat::DirSlots d = fat::read_directory(*v, *dir);
    for (size_t i = 0; i < d.count(); ++i) {
      const uint8_t* s = d.slot(i);
      if (fat::slot_kind(s) != fat::Slot::kEntry || !fat::name_is(s, *wanted)) continue;
      if (s[0x0B] & attr::kDirectory) return nullptr;
      const uint32_t first = fat::first_cluster(s, v->geometry().type);
      const uint32_t size = fat::to_dir_entry(s).size;
      return std::make_unique<fat::FileStream>(v, first, size);
    }
    return nullptr;
  }

  std::optional<std::string> host_path(std::string_view) override { return std::nullopt; }

  bool is_disk() override { return volume() != nullptr; }

  std::string describe() const override {
    const std::string& path = disk_->path();
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return partition_ == 0 ? name : name + ":" + std::to_string(partition_);
  }

  void release() override {
    forget();
    disk_->release();
  }

 private:
  // The volume on the disk in the drive: the one kept while the opener
  // gives the disk it was opened on, else opened now (with no places
  // known yet). None when the disk is gone or holds no FAT volume.
  std::shared_ptr<Volume> volume() {
    std::shared_ptr<media::Medium> disk = disk_->open();
    if (!disk) {
      forget();
      return nullptr;
    }
    if (disk == seen_) return volume_;
    places_ = std::make_shared<Places>();
    volume_ = Volume::open(disk, partition_);
    seen_ = std::move(disk);
    return volume_;
  }

  // What was kept of the disk goes: the next call opens its volume again.
  void forget() {
    seen_.reset();
    volume_.reset();
    places_.reset();
  }

  std::shared_ptr<media::DiskOpener> disk_;
  int partition_;
  std::shared_ptr<media::Medium> seen_;  // the disk the volume was opened on
  std::shared_ptr<Volume> volume_;       // none when that disk holds no volume
  std::shared_ptr<Places> places_;       // the places of the directories met on it
};

}  // namespace

std::unique_ptr<DiskSource> make_fat_source(const std::string& path) {
  return make_fat_source(std::make_shared<media::DiskOpener>(path), 0);
}

std::unique_ptr<DiskSource> make_fat_source(std::shared_ptr<media::DiskOpener> disk,
                                            int partition) {
  return std::make_unique<FatSource>(std::move(disk), partition);
}

int count_fat_partitions(const std::string& path) {
  std::unique_ptr<media::Medium> file = media::open_file_medium(path, media::Access::kRead);
  if (!file) return 0;
  const media::Beside at = media::beside_of(path);
  const std::unique_ptr<media::Medium> disk = media::disk_unpacking_nothing(std::move(file), &at);
  return disk ? static_cast<int>(Volume::volumes(*disk).size()) : 0;
}

}  // namespace disklore
