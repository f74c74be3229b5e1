#include "platform/host/drives/mapped_drives.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/dos_chars.h"
#include "platform/host/disks/long_names.h"
#include "platform/host/drives/dos_files.h"
#include "platform/host/drives/dos_search.h"
#include "platform/host/drives/typed_names.h"
#include "platform/host/sums/sum_engine.h"
#include "platform/list_search.h"

namespace disklore {

namespace {

// The medium's trouble, when its search says it could not read it all.
struct Teller {
  DriveTable* table = nullptr;
  char drive = 0;
  const DiskSource* medium = nullptr;
  void tell(Reach r) const {
    if (table && r != Reach::kWhole) table->not_read_in_full(drive, medium);
  }
};

class FilteredSearch : public DirSearch {
 public:
  FilteredSearch(std::unique_ptr<DirSearch> inner, std::optional<DirEntry> label,
                 const std::string& pattern, uint8_t attribute, Teller teller = {})
      : teller_(teller),
        inner_(std::move(inner)),
        label_(std::move(label)),
        pattern_(fcb_form(pattern)),
        empty_pattern_(pattern.empty()),
        every_name_(pattern_ == "???????????"),
        attribute_(attribute) {
    if (inner_) teller_.tell(inner_->reach());  // out of reach from the start
    if (inner_) place_ = inner_->place();
  }

  bool next(DirEntry& out) override {
    if (label_) {
      out = std::move(*label_);
      label_.reset();
      return true;
    }
    if (!inner_ || attribute_ == attr::kLabel) return false;
    while (inner_->next(out))
      if (attribute_admits(attribute_, out.attr) && !empty_pattern_ &&
          (every_name_ || dos_match_fcb(pattern_, out.name)))
        return true;
    reach_ = inner_->reach();
    if (reach_ == Reach::kCut) teller_.tell(reach_);
    inner_.reset();
    return false;
  }

  Reach reach() const override { return inner_ ? inner_->reach() : reach_; }
  std::optional<uint64_t> place() const override { return place_; }

 private:
  Teller teller_;
  std::unique_ptr<DirSearch> inner_;
  std::optional<DirEntry> label_;
  std::string pattern_;  // in FCB form
  bool empty_pattern_;
  bool every_name_;  // "*.*", the pattern of every walk: no need to compare
  uint8_t attribute_;
  Reach reach_ = Reach::kWhole;  // the medium's answer, kept once its search is done
  std::optional<uint64_t> place_;
};

}  // namespace

std::optional<SearchSpec> parse_search_spec(std::string_view spec) {
  if (spec.size() < 2 || spec[1] != ':') return std::nullopt;
  SearchSpec s;
  s.drive = upcase(spec[0]);
  if (s.drive < 'A' || s.drive > 'Z') return std::nullopt;
  std::string_view rest = spec.substr(2);
  size_t sep = rest.find_last_of("\\/");
  std::string_view dir = sep == std::string_view::npos ? "" : rest.substr(0, sep + 1);
  s.pattern = std::string(sep == std::string_view::npos ? rest : rest.substr(sep + 1));
  if (dir.empty() || (dir[0] != '\\' && dir[0] != '/')) s.dir.push_back('\\');
  for (char c : dir) s.dir.push_back(c == '/' ? '\\' : upcase(c));
  return s;
}

std::string label_as_name(std::string_view label11) {
  std::string base(label11.substr(0, 8)), ext(label11.size() > 8 ? label11.substr(8, 3) : "");
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  return ext.empty() ? base : base + "." + ext;
}

std::unique_ptr<DirSearch> MappedDrives::find_first(std::string_view spec, uint8_t attribute) {
  std::optional<SearchSpec> s = parse_search_spec(spec);
  DiskSource* medium = s ? table_.current(s->drive) : nullptr;
  // An empty drive, or no drive at all, has no directory to search.
  if (!medium)
    return std::make_unique<FilteredSearch>(
        std::make_unique<ListSearch>(std::vector<DirEntry>{}, Reach::kNoDirectory), std::nullopt,
        "", attribute);
  std::optional<DirEntry> label;
  if ((attribute & attr::kLabel) && s->dir == "\\")
    if (std::optional<std::string> l = medium->label();
        l && dos_match(s->pattern, label_as_name(*l))) {
      label.emplace();
      label->name = label_as_name(*l);
      label->attr = attr::kLabel;
    }
  std::unique_ptr<DirSearch> inner;
  if (attribute != attr::kLabel && !s->pattern.empty()) inner = medium->list(s->dir);
  return std::make_unique<FilteredSearch>(std::move(inner), std::move(label), s->pattern, attribute,
                                          Teller{&table_, s->drive, medium});
}

namespace {

// A stream's bytes as a run to checksum: whole when it gave as many as the
// file's size says (at least them, for a size held at 4 GiB - 1).
class StreamRun : public sums::Run {
 public:
  StreamRun(std::unique_ptr<Stream> s, uint64_t size) : s_(std::move(s)), size_(size) {}
  size_t read(uint8_t* buffer, size_t n) override {
    const size_t got = s_->read(buffer, n);
    read_ += got;
    return got;
  }
  bool whole() const override { return size_ >= 0xFFFFFFFFu ? read_ >= size_ : read_ == size_; }

 private:
  std::unique_ptr<Stream> s_;
  uint64_t size_, read_ = 0;
};

}  // namespace

namespace {

sums::OpenRun image_run(const ImageFile& f) {
  return [&f]() -> std::unique_ptr<sums::Run> {
    std::unique_ptr<Stream> s = f.open ? f.open() : nullptr;
    if (!s) return nullptr;
    return std::make_unique<StreamRun>(std::move(s), f.size);
  };
}

}  // namespace

DiskChecksums MappedDrives::disk_checksums(char drive, const std::vector<std::string>& paths,
                                           const std::vector<uint64_t>& sizes) {
  DiskChecksums out;
  out.files.resize(paths.size());
  DiskSource* medium = table_.current(drive);
  if (!medium || sizes.size() != paths.size()) return out;
  const std::vector<ImageFile> images = medium->image_files();
  std::vector<sums::OpenRun> apart, after;
  std::vector<size_t> apart_at, after_at;
  std::vector<Sums> image_sums(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    if (images[i].stated.any()) {
      image_sums[i] = images[i].stated;
      continue;
    }
    (images[i].shares_medium ? after : apart).push_back(image_run(images[i]));
    (images[i].shares_medium ? after_at : apart_at).push_back(i);
  }
  std::vector<Sums> apart_sums;
  std::string apart_why;
  std::thread beside([&] { apart_sums = sums::checksum_runs(apart, 3, &apart_why); });
  std::vector<sums::OpenRun> runs;
  runs.reserve(paths.size());
  for (size_t i = 0; i < paths.size(); ++i)
    runs.emplace_back([medium, &path = paths[i], size = sizes[i]]() -> std::unique_ptr<sums::Run> {
      std::unique_ptr<Stream> s = medium->open_read(path);
      if (!s) return nullptr;
      return std::make_unique<StreamRun>(std::move(s), size);
    });
  // The image's MD5 is the longest single run of all: the files leave it
  // a core of its own.
  const unsigned cores = sums::usable_processors();
  const unsigned file_threads = apart.empty() || cores < 4 ? cores : cores - 2;
  out.files = sums::checksum_runs(runs, file_threads, &out.why);
  beside.join();
  const std::vector<Sums> after_sums = sums::checksum_runs(after, 0, &out.why);
  for (size_t k = 0; k < apart_at.size(); ++k) image_sums[apart_at[k]] = apart_sums[k];
  for (size_t k = 0; k < after_at.size(); ++k) image_sums[after_at[k]] = after_sums[k];
  if (out.why.empty()) out.why = apart_why;
  // An image is listed once: the checksums file tells a disk's images
  // apart by name and size, so a second of both (a CUE sheet that names
  // one BIN twice) would be a line that no image of the disk takes.
  for (size_t i = 0; i < images.size(); ++i) {
    if (!image_sums[i].any()) continue;
    ImageSums image{cp437_from_utf8(images[i].name), images[i].size, image_sums[i]};
    if (std::none_of(out.images.begin(), out.images.end(), [&](const ImageSums& o) {
          return o.name == image.name && o.size == image.size;
        }))
      out.images.push_back(std::move(image));
  }
  return out;
}

std::optional<std::string> MappedDrives::read_label(char drive) {
  DiskSource* medium = table_.current(drive);
  return medium ? medium->label() : std::nullopt;
}

bool MappedDrives::create_label(char drive, std::string_view name11) {
  DiskSource* medium = table_.current(drive);
  return medium && medium->create_label(name11, clock_.now());
}

bool MappedDrives::rename_label(char drive, std::string_view old11, std::string_view new11) {
  DiskSource* medium = table_.current(drive);
  return medium && medium->rename_label(old11, new11, clock_.now());
}

bool MappedDrives::insert_disk_holding(std::string_view path, std::string_view label11) {
  std::optional<TypedName> t = parse_typed_name(path);
  if (!t || t->device != Device::kNone) return false;
  return table_.insert_fitting(t->drive, label11,
                               [&](DiskSource& m) { return holds_file(m, t->path); });
}

std::optional<FreeSpace> MappedDrives::free_space(char drive) {
  DiskSource* medium = table_.current(drive);
  return medium ? medium->free_space() : std::nullopt;
}

}  // namespace disklore
