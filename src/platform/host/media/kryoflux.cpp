#include "platform/host/media/kryoflux.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/byte_order.h"
#include "platform/host/media/cell_disk.h"
#include "platform/host/media/flux_track.h"
#include "platform/host/media/inflate_stream.h"
#include "platform/host/media/kryoflux_stream.h"
#include "platform/host/media/zip.h"
#include "platform/host/media/zip_directory.h"

namespace disklore::media {

namespace {

// A stream file larger than this is no track's: a track of twenty
// revolutions is a few megabytes.
constexpr uint64_t kMostStreamBytes = uint64_t{16} << 20;
constexpr uint32_t kMostCylinders = 168;  // more than any drive steps to
constexpr size_t kHeadBytes = 64;
// Samples of the reader's clock (some 24 MHz): a quarter of a microsecond,
// shorter than any diskette's cell.
constexpr double kLeastCell = 6;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint64_t kLocalBytes = 30;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kEncrypted = 0x0041;  // traditional and strong encryption

bool head_is_stream(Medium& file) {
  uint8_t head[kHeadBytes];
  const size_t n = static_cast<size_t>(std::min<uint64_t>(file.length(), sizeof head));
  return file.read(0, head, n) && begins_as_stream(head, n);
}

// The tracks of a dump, each read by its slot (cylinder by cylinder, the
// two sides in turn) from wherever the dump keeps it.
class StreamTracks : public SectorSource {
 public:
  uint32_t cylinders() const override { return cylinders_; }
  uint32_t heads() const override { return heads_; }
  void expect(uint32_t sectors) override { expected_ = sectors; }

  std::vector<TrackSector> sectors(uint32_t cylinder, uint32_t head) override {
    if (cylinder >= cylinders_ || head >= heads_) return {};
    const size_t slot = size_t{cylinder} * 2 + head;
    if (!present_[slot]) return {};
    std::vector<uint8_t> bytes;
    if (!load(slot, bytes)) return {};
    int indexes = 0;
    const std::vector<uint32_t> flux = stream_intervals(bytes.data(), bytes.size(), &indexes);
    // The revolutions lie between the index marks.
    return decode_flux(flux, kLeastCell, std::max(1, indexes - 1), expected_);
  }

  // Takes the track of `name` as slot `slot` holds; false when it lies
  // past the tracks kept.
  bool add(const StreamName& name, size_t& slot) {
    if (name.cylinder >= kMostCylinders) return false;
    slot = size_t{name.cylinder} * 2 + name.head;
    if (present_.size() <= slot) present_.resize(slot + 1, false);
    present_[slot] = true;
    cylinders_ = std::max(cylinders_, name.cylinder + 1);
    heads_ = std::max(heads_, name.head + 1);
    return true;
  }

 protected:
  // The bytes of the stream file in `slot`, at most kMostStreamBytes.
  virtual bool load(size_t slot, std::vector<uint8_t>& bytes) = 0;

 private:
  std::vector<bool> present_;
  uint32_t cylinders_ = 0;
  uint32_t heads_ = 0;
  uint32_t expected_ = 0;
};

bool read_all(Medium& m, std::vector<uint8_t>& bytes) {
  if (m.length() > kMostStreamBytes) return false;
  bytes.resize(static_cast<size_t>(m.length()));
  return m.read(0, bytes.data(), bytes.size());
}

// Stream files in a folder, the one named first held open.
class FolderStreams : public StreamTracks {
 public:
  FolderStreams(std::unique_ptr<Medium> own, Beside at)
      : own_(std::move(own)), at_(std::move(at)) {}

  void put(size_t slot, std::string name, bool own) {
    if (names_.size() <= slot) names_.resize(slot + 1);
    names_[slot] = std::move(name);
    if (own) own_slot_ = slot;
  }

 protected:
  bool load(size_t slot, std::vector<uint8_t>& bytes) override {
    if (slot == own_slot_) return read_all(*own_, bytes);
    std::unique_ptr<Medium> file = open_beside(at_, names_[slot]);
    return file && read_all(*file, bytes);
  }

 private:
  std::unique_ptr<Medium> own_;
  Beside at_;
  std::vector<std::string> names_;
  size_t own_slot_ = SIZE_MAX;
};

// Where a ZIP member's data begins, after its local header.
std::optional<uint64_t> data_offset(Medium& zip, const ZipEntry& e) {
  uint8_t h[kLocalBytes];
  if (e.local_header > zip.length() || zip.length() - e.local_header < kLocalBytes ||
      !zip.read(e.local_header, h, sizeof h) || get_le32(h) != kLocalSignature)
    return std::nullopt;
  const uint64_t at = e.local_header + kLocalBytes + get_le16(h + 26) + get_le16(h + 28);
  if (at > zip.length()) return std::nullopt;
  return at;
}

// The first `most` bytes of a ZIP member (all of them when it has no more),
// stored or deflated.
bool member_bytes(Medium& zip, const ZipEntry& e, uint64_t most, std::vector<uint8_t>& bytes) {
  const std::optional<uint64_t> at = data_offset(zip, e);
  if (!at || e.compressed > zip.length() - *at) return false;
  if (e.method == kStored) {
    bytes.resize(static_cast<size_t>(std::min(e.compressed, most)));
    return zip.read(*at, bytes.data(), bytes.size());
  }
  std::optional<std::string> made = inflate_first(zip, *at, e.compressed, most);
  if (!made) return false;
  bytes.assign(made->begin(), made->end());
  return true;
}

// Stream files as members of a ZIP archive.
class ZipStreams : public StreamTracks {
 public:
  explicit ZipStreams(std::unique_ptr<Medium> zip) : zip_(std::move(zip)) {}

  void put(size_t slot, const ZipEntry& e) {
    if (entries_.size() <= slot) entries_.resize(slot + 1);
    entries_[slot] = e;
  }

 protected:
  bool load(size_t slot, std::vector<uint8_t>& bytes) override {
    const ZipEntry& e = entries_[slot];
    if (e.uncompressed > kMostStreamBytes) return false;
    return member_bytes(*zip_, e, e.uncompressed, bytes) && bytes.size() == e.uncompressed;
  }

 private:
  std::unique_ptr<Medium> zip_;
  std::vector<ZipEntry> entries_;
};

// The members of a ZIP that are files, when they are all stream files
// this program can read.
std::optional<std::vector<ZipEntry>> stream_members(Medium& file) {
  if (!is_zip(file)) return std::nullopt;
  std::optional<std::vector<ZipEntry>> entries = read_zip_directory(file, nullptr);
  if (!entries) return std::nullopt;
  std::vector<ZipEntry> out;
  for (const ZipEntry& e : *entries) {
    if (e.directory) continue;
    if (!stream_name(base_name(e.name)) || (e.flags & kEncrypted) != 0 ||
        (e.method != kStored && e.method != kDeflated))
      return std::nullopt;
    out.push_back(e);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names of the stream files in `folder`, sorted: all its entries'
// when `only` (none when any other entry is there), else those among
// others.
std::vector<std::string> stream_names(const std::string& folder, bool only) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  std::vector<std::string> names;
  bool all = true;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const bool sub =
        e->d_type == DT_DIR || ((e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) &&
                                is_directory(std::string(folder).append("/").append(name)));
    if (!sub && stream_name(name)) {
      names.push_back(name);
    } else if (only) {
      all = false;
      break;
    }
  }
  ::closedir(dir);
  if (!all) return {};
  std::sort(names.begin(), names.end());
  return names;
}

std::unique_ptr<Medium> refuse(const char* reason, std::string* why) {
  if (why) *why = reason;
  return nullptr;
}

}  // namespace

bool is_kryoflux_stream(Medium& file) {
  return head_is_stream(file);
}

std::unique_ptr<Medium> open_kryoflux(std::unique_ptr<Medium> file, const Beside* at,
                                      std::string* why) {
  if (!file || !head_is_stream(*file)) return refuse("it is not a KryoFlux stream file", why);
  const std::optional<StreamName> own = at ? stream_name(at->own_name) : std::nullopt;
  auto tracks = std::make_unique<FolderStreams>(std::move(file), at ? *at : Beside{});
  size_t slot = 0;
  if (!own) {
    // Alone: the first track.
    tracks->add(StreamName{}, slot);
    tracks->put(slot, {}, true);
  } else {
    for (std::string& name : stream_names(at->folder, false)) {
      const std::optional<StreamName> n = stream_name(name);
      if (!n || n->prefix != own->prefix || !tracks->add(*n, slot)) continue;
      tracks->put(slot, name, name == at->own_name);
    }
    // The file named is its own track, whatever else lies beside it.
    if (tracks->add(*own, slot)) tracks->put(slot, at->own_name, true);
  }
  return open_sector_disk(std::move(tracks), why);
}

bool is_kryoflux_zip(Medium& file) {
  // The first member's local header names a stream file before the
  // directory is read.
  uint8_t h[kLocalBytes + 256];
  if (!file.read(0, h, kLocalBytes) || get_le32(h) != kLocalSignature) return false;
  const size_t name = std::min<size_t>(get_le16(h + 26), 256);
  if (!file.read(kLocalBytes, h + kLocalBytes, name) ||
      !stream_name(
          base_name(std::string_view(reinterpret_cast<const char*>(h + kLocalBytes), name))))
    return false;
  const std::optional<std::vector<ZipEntry>> members = stream_members(file);
  if (!members) return false;
  std::vector<uint8_t> head;
  return member_bytes(file, members->front(), kHeadBytes, head) &&
         begins_as_stream(head.data(), head.size());
}

std::unique_ptr<Medium> open_kryoflux_zip(std::unique_ptr<Medium> file, std::string* why) {
  if (!file) return refuse("a damaged or cut ZIP file", why);
  const std::optional<std::vector<ZipEntry>> members = stream_members(*file);
  if (!members) return refuse("a ZIP file that is not a KryoFlux dump", why);
  auto tracks = std::make_unique<ZipStreams>(std::move(file));
  for (const ZipEntry& e : *members) {
    const std::optional<StreamName> n = stream_name(base_name(e.name));
    size_t slot = 0;
    if (n && tracks->add(*n, slot)) tracks->put(slot, e);
  }
  return open_sector_disk(std::move(tracks), why);
}

std::vector<std::string> stream_files_in(const std::string& folder) {
  return stream_names(folder, true);
}

bool is_kryoflux_folder(const std::string& folder) {
  const std::vector<std::string> names = stream_files_in(folder);
  if (names.empty()) return false;
  std::unique_ptr<Medium> first =
      open_beside(Beside{folder, names.front(), nullptr, nullptr}, names.front());
  return first && head_is_stream(*first);
}

std::string dump_name(const std::string& path) {
  const Beside at = beside_of(path);
  if (!stream_name(at.own_name)) return at.own_name;
  const Beside folder = beside_of(at.folder);
  return folder.own_name.empty() || folder.own_name == "." ? at.own_name : folder.own_name;
}

std::string stream_dump_of(const std::string& path) {
  const Beside at = beside_of(path);
  const std::optional<StreamName> n = stream_name(at.own_name);
  if (!n) return {};
  std::unique_ptr<Medium> file = open_beside(at, at.own_name);
  return file && head_is_stream(*file) ? at.folder + "/" + n->prefix : std::string();
}

}  // namespace disklore::media
