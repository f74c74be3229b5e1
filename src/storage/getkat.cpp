#include "storage/getkat.h"

#include <algorithm>
#include <string>
#include <vector>

#include "lineio/stream_io.h"
#include "prompts/prompts.h"
#include "storage/complete_name.h"
#include "storage/record_codec.h"

namespace disklore {

namespace {

constexpr uint16_t kNameSize = 60;
constexpr size_t kMagicSize = 9;
constexpr size_t kVersionSize = 7;

enum class Outcome { kComplete, kNotDatabase, kTooLarge, kReadError, kOutOfCore };

// How far the load got: the last disk begun, the last subdirectory read and
// the last file begun (-1 where none), as the read-error report shows them.
struct Progress {
  int disk = -1;
  int subdir = -1;
  int file = -1;
  bool file_fixed_read = false;  // the 25 fixed bytes of the last file begun
};

// The records of a load, made apart from the database in core and put in
// its tables only once the whole file was read, so that a file that fails
// to load leaves the database in core as it was.
struct Fresh {
  std::vector<Owned<DiskRec>> disks;
  std::vector<Text> paths;
  std::vector<uint16_t> dirdisk;
  std::vector<Owned<FileRec>> files;
  Owned<char> charge;  // what the lists take in core, as table slots
};

// Reads a database file into a Fresh. The database in core is only looked
// at for its capacities: it stays in core, and counts against the core
// budget, until the load is complete.
class Loader {
 public:
  Loader(Context& ctx, Reader& in, const std::string& name)
      : ctx_(ctx), db_(ctx.db), in_(in), name_(name) {}

  Outcome run();
  void report_read_error() const;

  Progress progress;
  Fresh fresh;

 private:
  Outcome read_counts();
  Outcome make_lists();
  Outcome read_disks();
  Outcome read_subdirs();
  Outcome read_files();
  // A marker byte and, unless it is a blank, the text line after it.
  Outcome read_text(Text* text);

  Context& ctx_;
  const Database& db_;
  Reader& in_;
  const std::string& name_;
  std::string line_;
  bool version1_ = false;
  uint16_t nv_ = 0, ns_ = 0, nf_ = 0;  // as the file states them
};

Outcome Loader::run() {
  Owned<char> line_buffer = make_owned_sized<char>(ctx_.core(), kLineBytes);
  if (!line_buffer) return Outcome::kOutOfCore;
  ctx_.con().write("\nLoading...");
  if (!getln(in_, kMagicSize, &line_)) return Outcome::kReadError;
  if (line_ != kDatabaseMagic) {
    ctx_.con().printf("%c\n%s is not a DISKLORE database!\n", kBell, name_.c_str());
    return Outcome::kNotDatabase;
  }
  if (!getln(in_, kVersionSize, &line_)) return Outcome::kReadError;
  version1_ = !line_.empty() && line_[0] == '1';
  Outcome o = read_counts();
  if (o == Outcome::kComplete) o = make_lists();
  if (o == Outcome::kComplete) o = read_disks();
  if (o == Outcome::kComplete) o = read_subdirs();
  if (o == Outcome::kComplete) o = read_files();
  return o;
}

Outcome Loader::read_counts() {
  nv_ = get_word(in_);
  if (nv_ == kBadWord) return Outcome::kReadError;
  ns_ = get_word(in_);
  if (ns_ == kBadWord) return Outcome::kReadError;
  nf_ = get_word(in_);
  if (nf_ == kBadWord) return Outcome::kReadError;
  // The tables were made with the limits as capacities; a count is held to
  // both, should they ever differ.
  const Settings& s = ctx_.settings;
  if (nv_ > std::min<size_t>(s.maxdisks, db_.disktab.size()) ||
      ns_ > std::min<size_t>(s.maxsubdirs, db_.dirnames.size()) ||
      nf_ > std::min<size_t>(s.maxfiles, db_.filetab.size())) {
    ctx_.con().printf("%cDatabase too large, has %d files, %d disks, %d subdirectories.\n", kBell,
                      nf_, nv_, ns_);
    ctx_.con().write("Configuration info must be changed to read this database.\n");
    return Outcome::kTooLarge;
  }
  // Every database holds "Root": a file without it is damaged.
  if (ns_ == 0) return Outcome::kReadError;
  return Outcome::kComplete;
}

Outcome Loader::make_lists() {
  fresh.charge = make_owned_sized<char>(ctx_.core(), table_bytes(nf_, nv_, ns_));
  if (!fresh.charge) return Outcome::kOutOfCore;
  fresh.disks.reserve(nv_);
  fresh.paths.reserve(ns_);
  fresh.dirdisk.reserve(ns_);
  fresh.files.reserve(nf_);
  return Outcome::kComplete;
}

Outcome Loader::read_disks() {
  for (uint16_t i = 0; i < nv_; ++i) {
    Owned<DiskRec> rec = make_owned<DiskRec>(ctx_.core());
    if (!rec) return Outcome::kOutOfCore;
    DiskRec& d = *rec;
    fresh.disks.push_back(std::move(rec));
    progress.disk = i;
    // The volume name: 11 raw bytes, or fewer up to and including an LF.
    size_t got = 0;
    while (got < kVolumeNameBytes) {
      int c = in_.getc();
      if (c < 0) break;
      d.name[got++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    if (got == 0) return Outcome::kReadError;
    DiskFixed fixed;
    if (in_.read(fixed.data(), fixed.size()) != fixed.size()) return Outcome::kReadError;
    decode_disk_fixed(fixed, &d);
  }
  return Outcome::kComplete;
}

// A damaged file must not leave a subdirectory of a disk that does not
// exist, nor break up one disk's run of subdirectories: both are read
// errors.
Outcome Loader::read_subdirs() {
  for (uint16_t i = 0; i < ns_; ++i) {
    uint16_t disk = get_word(in_);
    if (disk == kBadWord) return Outcome::kReadError;
    if (i > 0 && disk >= nv_) return Outcome::kReadError;
    if (i > 1 && disk < fresh.dirdisk[i - 1]) return Outcome::kReadError;
    if (!getln(in_, kLineBytes, &line_)) return Outcome::kReadError;
    if (i == 0 && line_ != "Root") return Outcome::kReadError;
    Text path = make_text(ctx_.core(), line_);
    if (!path) return Outcome::kOutOfCore;
    fresh.paths.push_back(std::move(path));
    fresh.dirdisk.push_back(disk);
    progress.subdir = i;
  }
  return Outcome::kComplete;
}

// A file's disk and subdirectory numbers index the tables: out of range, or
// a subdirectory of another disk, is a read error.
Outcome Loader::read_files() {
  for (uint16_t i = 0; i < nf_; ++i) {
    Owned<FileRec> rec = make_owned<FileRec>(ctx_.core());
    if (!rec) return Outcome::kOutOfCore;
    FileRec& f = *rec;
    fresh.files.push_back(std::move(rec));
    progress.file = i;
    progress.file_fixed_read = false;
    FileFixed fixed;
    if (in_.read(fixed.data(), fixed.size()) != fixed.size()) return Outcome::kReadError;
    decode_file_fixed(fixed, &f);
    progress.file_fixed_read = true;
    if (f.disk >= nv_ || f.subdir >= ns_ || (f.subdir != 0 && fresh.dirdisk[f.subdir] != f.disk))
      return Outcome::kReadError;
    Outcome o = read_text(&f.comment);
    if (o != Outcome::kComplete) return o;
    if (version1_) continue;  // version 1 has no category marker
    o = read_text(&f.category);
    if (o != Outcome::kComplete) return o;
  }
  return Outcome::kComplete;
}

Outcome Loader::read_text(Text* text) {
  int marker = in_.getc();
  if (marker < 0) return Outcome::kReadError;
  if (marker == kMarkerNone) return Outcome::kComplete;
  if (!getln(in_, kLineBytes, &line_)) return Outcome::kReadError;
  *text = make_text(ctx_.core(), line_);
  return *text ? Outcome::kComplete : Outcome::kOutOfCore;
}

// The failing file and the one before it, so that the user can find the
// damage. With no file before (file 0 failed) the line is left out; what
// was not read of the failing file shows as empty.
void Loader::report_read_error() const {
  Console& con = ctx_.con();
  con.printf("%c\nError reading database, nv, ns, nf = %d, %d, %d.\n", kBell, progress.disk,
             progress.subdir, progress.file);
  if (progress.file < 1) return;
  auto volume = [this](const FileRec& f) -> std::string {
    return f.disk < fresh.disks.size() ? std::string(fresh.disks[f.disk]->name.data())
                                       : std::string();
  };
  const FileRec& good = *fresh.files[static_cast<size_t>(progress.file - 1)];
  const FileRec& bad = *fresh.files[static_cast<size_t>(progress.file)];
  std::string bad_name, bad_ext, bad_volume;
  if (progress.file_fixed_read) {
    bad_name = bad.name_sv();
    bad_ext = bad.ext_sv();
    bad_volume = volume(bad);
  }
  // The names come from the damaged file: shown, never obeyed.
  con.printf("Last good, first bad: %s.%s on %s and %s.%s on %s\n",
             con.shown(good.name.data()).c_str(), con.shown(good.ext.data()).c_str(),
             con.shown(volume(good)).c_str(), con.shown(bad_name).c_str(),
             con.shown(bad_ext).c_str(), con.shown(bad_volume).c_str());
}

// The old records go and the loaded ones take their places; the tables
// keep their capacities (the counts were held to them). freeall says what it
// does when there were disks, as a load always did; an empty database (only
// "Root") goes without a word.
void put_in_place(Context& ctx, Fresh& fresh) {
  Database& db = ctx.db;
  if (db.nv > 0) freeall(db, ctx.con());
  for (uint16_t k = 0; k < db.ns; ++k) db.dirnames[k].reset();
  for (uint16_t f = 0; f < db.nf; ++f) db.filetab[f].reset();
  db.nv = static_cast<uint16_t>(fresh.disks.size());
  db.ns = static_cast<uint16_t>(fresh.paths.size());
  db.nf = static_cast<uint16_t>(fresh.files.size());
  for (uint16_t d = 0; d < db.nv; ++d) db.disktab[d] = std::move(fresh.disks[d]);
  for (uint16_t k = 0; k < db.ns; ++k) {
    db.dirnames[k] = std::move(fresh.paths[k]);
    db.dirdisk[k] = fresh.dirdisk[k];
  }
  for (uint16_t f = 0; f < db.nf; ++f) {
    db.filetab[f] = std::move(fresh.files[f]);
    db.fileorder[f] = f;
  }
  db.modified = false;
}

// Unsaved changes are not thrown away without a word: the warning Q gives,
// and the choice to go back to the menu.
bool may_replace(Context& ctx) {
  if (!ctx.db.modified || ctx.db.nf == 0) return true;
  ctx.con().printf("%cWarning: in core data has not been saved to disk\n", kBell);
  ctx.con().write("\nLoad anyway (Y/N)? ");
  return getyn(ctx) == 'Y';
}

}  // namespace

void getkat(Context& ctx) {
  if (!may_replace(ctx)) return;
  Console& con = ctx.con();
  con.write("\nName of input file (default DISKLORE.DIR): ");
  Line typed = getname(ctx, kNameSize);
  std::string name = complete_name(typed ? *typed : std::string(), kDefaultDatabase);
  typed.reset();
  std::unique_ptr<Stream> file = ctx.platform.files.open(name, OpenMode::kReadBinary);
  if (!file) {
    con.printf("%cFile %s not found\n", kBell, name.c_str());
    return;
  }
  con.write("\n");  // the line the freeing of the old database began with
  Reader in(*file);
  Loader loader(ctx, in, name);
  switch (loader.run()) {
    case Outcome::kComplete:
      con.write("\n");
      if (!file->close()) con.printf("%cError closing file\n", kBell);
      put_in_place(ctx, loader.fresh);
      return;
    case Outcome::kOutOfCore:
      con.printf("\n%cOut of core in routine getkat, quit and restart recommended\n", kBell);
      file->close();
      return;
    case Outcome::kReadError:
      loader.report_read_error();
      break;
    case Outcome::kNotDatabase:
    case Outcome::kTooLarge:
      break;
  }
  file->close();
  reset_disk_system();
}

}  // namespace disklore
