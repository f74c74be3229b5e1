#include "platform/host/drives/described_source.h"

#include <optional>
#include <vector>

#include "platform/dos_chars.h"
#include "platform/host/drives/description_files.h"

namespace disklore {

namespace {

// Up to 64 KiB of the file at `path` on `disk`; none when it cannot be
// opened.
std::optional<std::string> read_start(DiskSource& disk, const std::string& path) {
  std::unique_ptr<Stream> s = disk.open_read(path);
  if (!s) return std::nullopt;
  std::string bytes(kMaxDescriptionFile, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const size_t n = s->read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  s->close();
  bytes.resize(got);
  return bytes;
}

bool is_file_named(const DirEntry& e, std::string_view name) {
  return !(e.attr & attr::kDirectory) && same_name(e.name, name);
}

// The search of one directory with the disk's words added. The entries
// are taken from the disk's own search at the first call, so that the
// description files they hold are known before the first entry goes out.
class DescribedSearch : public DirSearch {
 public:
  DescribedSearch(std::unique_ptr<DirSearch> inner, DiskSource& disk, std::string dir,
                  DescribedWords words)
      : inner_(std::move(inner)), disk_(disk), dir_(std::move(dir)), words_(words) {}

  bool next(DirEntry& out) override {
    if (!read_) read();
    if (at_ >= entries_.size()) return false;
    out = std::move(entries_[at_++]);
    return true;
  }
  Reach reach() const override { return inner_->reach(); }
  std::optional<uint64_t> place() const override { return inner_->place(); }

 private:
  void read() {
    read_ = true;
    DirEntry e;
    while (inner_->next(e)) entries_.push_back(std::move(e));
    if (words_.descriptions) describe();
    if (words_.longnames)
      for (DirEntry& f : entries_)
        if (f.comment.empty() && !f.long_name.empty() && !same_name(f.long_name, f.name)) {
          f.comment = f.long_name;
          if (f.comment.size() > kMaxDescriptionText) f.comment.resize(kMaxDescriptionText);
        }
  }

  bool holds(std::string_view name) const {
    for (const DirEntry& e : entries_)
      if (is_file_named(e, name)) return true;
    return false;
  }

  void describe() {
    Descriptions texts;
    if (holds("DESCRIPT.ION")) {
      if (std::optional<std::string> f = read_start(disk_, dir_ + "DESCRIPT.ION"))
        texts = parse_descript_ion(*f);
    } else if (holds("FILES.BBS")) {
      if (std::optional<std::string> f = read_start(disk_, dir_ + "FILES.BBS"))
        texts = parse_files_bbs(*f);
    }
    // The directory's own file comes first: a text an entry brings from
    // below (an archive's FILE_ID.DIZ) stays only where the file says
    // nothing of it.
    for (DirEntry& f : entries_) {
      auto it = texts.find(upcased(f.name));
      if (it == texts.end() && !f.long_name.empty()) it = texts.find(upcased(f.long_name));
      if (it != texts.end() && !it->second.empty()) f.comment = it->second;
    }
    for (DirEntry& f : entries_)
      if (f.comment.empty() && is_file_named(f, "FILE_ID.DIZ"))
        if (std::optional<std::string> diz = read_start(disk_, dir_ + "FILE_ID.DIZ"))
          f.comment = diz_text(*diz);
  }

  std::unique_ptr<DirSearch> inner_;
  DiskSource& disk_;
  std::string dir_;  // ends with "\\"
  DescribedWords words_;
  bool read_ = false;
  std::vector<DirEntry> entries_;
  size_t at_ = 0;
};

class DescribedSource : public DiskSource {
 public:
  DescribedSource(std::unique_ptr<DiskSource> base, DescribedWords words)
      : base_(std::move(base)), words_(words) {}

  std::optional<std::string> label() override { return base_->label(); }
  std::unique_ptr<DirSearch> list(std::string_view dir) override {
    std::string d(dir);
    if (d.empty() || (d.back() != '\\' && d.back() != '/')) d.push_back('\\');
    return std::make_unique<DescribedSearch>(base_->list(dir), *base_, std::move(d), words_);
  }
  bool create_label(std::string_view name11, const DateTime& now) override {
    return base_->create_label(name11, now);
  }
  bool rename_label(std::string_view old11, std::string_view new11, const DateTime& now) override {
    return base_->rename_label(old11, new11, now);
  }
  std::optional<FreeSpace> free_space() override { return base_->free_space(); }
  std::unique_ptr<Stream> open_read(std::string_view path) override {
    return base_->open_read(path);
  }
  std::vector<ImageFile> image_files() override { return base_->image_files(); }
  std::optional<std::string> host_path(std::string_view path) override {
    return base_->host_path(path);
  }
  std::string describe() const override { return base_->describe(); }
  std::string file_name() const override { return base_->file_name(); }
  bool missing() const override { return base_->missing(); }
  bool is_disk() override { return base_->is_disk(); }
  std::string why_no_disk() override { return base_->why_no_disk(); }
  void release() override { base_->release(); }

 private:
  std::unique_ptr<DiskSource> base_;
  DescribedWords words_;
};

}  // namespace

std::unique_ptr<DiskSource> describe_source(std::unique_ptr<DiskSource> base,
                                            DescribedWords words) {
  if (!words.descriptions && !words.longnames) return base;
  return std::make_unique<DescribedSource>(std::move(base), words);
}

}  // namespace disklore
