#include "indexing/katifl.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "indexing/filedirx.h"
#include "prompts/prompts.h"

namespace disklore {

namespace {

constexpr size_t kWorkSize = 255;  // each of the two path buffers of a level

void out_of_memory(Scan& scan) {
  scan.cut = true;
  scan.ctx.con().printf("%cOut of memory in routine katifl\n", kBell);
}

// The subdirectory limit: ns reaching maxsubdirs, or the tables' capacity
// when that is lower.
bool subdirs_full(const Context& ctx) {
  return ctx.db.ns >= ctx.settings.maxsubdirs || ctx.db.ns >= ctx.db.dirnames.size();
}

void limit_reached(Scan& scan) {
  scan.cut = true;
  scan.ctx.con().printf("Reached limit of %d subdirectories\n", scan.ctx.settings.maxsubdirs);
}

// What the walk of one disk has told the user about directories it could
// not read: each kind of notice comes once a disk, however many
// directories it fits.
struct Walk {
  std::array<bool, static_cast<size_t>(Reach::kNoDirectory) + 1> told{};  // by Reach
  // Where the directories walked so far lie on the disk, each with the
  // path it was recorded under. Directories cross-linked on a damaged or
  // hostile disk (many entries sharing one directory, at every level) would
  // otherwise be walked once by every path to them: far more paths than
  // directories.
  std::unordered_map<uint64_t, std::string> walked;
  // Where the directories on the path being walked lie, the root first: an
  // entry leading to one of them is a loop, not a cross-link.
  std::vector<uint64_t> way;
  bool told_cross_link = false;
};

// A directory shown in a notice: the path without its closing backslash,
// "A:\\" for the root.
std::string_view trimmed(std::string_view path) {
  if (path.size() > 3 && path.back() == '\\') path.remove_suffix(1);
  return path;
}

// The disk was not read in full: the scan says so once for each kind of
// trouble, naming the first directory it met it in.
void not_read(Scan& scan, Walk& w, Reach why, std::string_view dir) {
  scan.cut = true;
  Context& ctx = scan.ctx;
  bool& told = w.told[static_cast<size_t>(why)];
  if (told) return;
  told = true;
  // The path comes from the disk: shown, never obeyed.
  const std::string d = ctx.con().shown(trimmed(dir));
  switch (why) {
    case Reach::kCut:
      ctx.con().printf("Directory %s not read in full\n", d.c_str());
      break;
    case Reach::kTooDeep:
      ctx.con().printf("Subdirectory %s nested too deep, not read\n", d.c_str());
      break;
    case Reach::kLoop:
      ctx.con().printf("Subdirectory %s leads back into its own path, not read\n", d.c_str());
      break;
    case Reach::kNoDirectory:
      ctx.con().printf("Subdirectory %s leads to no directory, not read\n", d.c_str());
      break;
    case Reach::kWhole:
      break;
  }
}

// Whether the directory of `search` has been walked already: then it is
// not walked again. One on the path down to `dir` is a loop, and the disk
// was not read in full; one met before by another path (a cross-link) is
// recorded once, under that path, and the disk is still read in full.
bool walked_before(Scan& scan, Walk& w, const DirSearch& search, std::string_view dir) {
  const std::optional<uint64_t> at = search.place();
  if (!at) return false;
  if (std::find(w.way.begin(), w.way.end(), *at) != w.way.end()) {
    not_read(scan, w, Reach::kLoop, dir);
    return true;
  }
  const auto first = w.walked.find(*at);
  if (first == w.walked.end()) return false;
  if (!w.told_cross_link) {
    w.told_cross_link = true;
    // Both paths come from the disk: shown, never obeyed.
    Console& con = scan.ctx.con();
    con.printf("Subdirectory %s is cross-linked to %s, recorded once\n",
               con.shown(trimmed(dir)).c_str(), con.shown(first->second).c_str());
  }
  return true;
}

// FILEDIRX for files and then for subdirectories on one directory, read
// once: a search for subdirectories finds every entry that a search for
// plain files finds, and more, in the same order, so both exact tests run
// on each entry as it comes. Files are recorded as they are met; the names
// of the subdirectories are gathered and become their list only once the
// files' list is released, as the two searches would take the core. None
// when core ran out, with FILEDIRX's message.
std::optional<NameList> read_directory(Scan& scan, const std::string& spec, DirSearch* search) {
  Context& ctx = scan.ctx;
  std::string subdirs;  // each name ended by a NUL
  {
    std::optional<NameTally> files = NameTally::make(ctx.core());
    if (!files) {
      filedirx_out_of_memory(scan);
      return std::nullopt;
    }
    bool recording = true;  // until the limit or the reserve ends the files' search
    DirEntry e;
    while (search && search->next(e)) {
      if (accepted(e, Wanted::kSubdirs)) {
        subdirs.append(e.name);
        subdirs.push_back('\0');
      } else if (recording && accepted(e, Wanted::kFiles)) {
        if (!files->append(e.name)) {
          filedirx_out_of_memory(scan);
          return std::nullopt;
        }
        const Filed filed = record_file(scan, e);
        if (filed == Filed::kOutOfMemory) return std::nullopt;
        recording = filed == Filed::kGoOn;
      }
    }
    if (files->empty()) ctx.con().printf("No files found in %s\n", ctx.con().shown(spec).c_str());
  }
  std::optional<NameList> dirs = NameList::make(ctx.core(), std::move(subdirs));
  if (!dirs) filedirx_out_of_memory(scan);
  return dirs;
}

// The search for subdirectories in `spec`, which lets every plain file
// through too.
std::unique_ptr<DirSearch> begin_search(Context& ctx, const std::string& spec) {
  return ctx.platform.drives.find_first(spec, static_cast<uint8_t>(Wanted::kSubdirs));
}

// Whether the search of a subdirectory about to be entered can read it; a
// directory that is out of reach, on a loop or no directory at all is not
// entered, and the disk counts as not read in full.
bool enterable(const DirSearch* search) {
  if (!search) return true;
  const Reach r = search->reach();
  return r == Reach::kWhole || r == Reach::kCut;
}

// A directory being walked: where it lies is noted, and it stands on the
// way down while its subdirectories are walked.
class OnWay {
 public:
  OnWay(Walk& w, const DirSearch* search, std::string_view path) : w_(w) {
    const std::optional<uint64_t> at = search ? search->place() : std::nullopt;
    if (!at) return;
    w.walked.try_emplace(*at, trimmed(path));
    w.way.push_back(*at);
    on_ = true;
  }
  ~OnWay() {
    if (on_) w_.way.pop_back();
  }
  OnWay(const OnWay&) = delete;
  OnWay& operator=(const OnWay&) = delete;

 private:
  Walk& w_;
  bool on_ = false;
};

// katifl on `path`, whose search `search` is already begun.
void walk(Scan& scan, Walk& w, std::string_view path, std::unique_ptr<DirSearch> search) {
  Context& ctx = scan.ctx;
  Database& db = ctx.db;
  CoreMeter& core = ctx.core();
  // The search specification and the child path, each a work string.
  Owned<std::string> spec = make_owned_sized<std::string>(core, kWorkSize);
  Owned<std::string> child =
      spec ? make_owned_sized<std::string>(core, kWorkSize) : Owned<std::string>();
  if (!spec || !child) return out_of_memory(scan);
  spec->assign(path);
  spec->append("*.*");
  const OnWay on_way(w, search.get(), path);
  std::optional<NameList> dirs = read_directory(scan, *spec, search.get());
  if (!dirs) return out_of_memory(scan);
  if (search && search->reach() == Reach::kCut) not_read(scan, w, Reach::kCut, path);
  search.reset();
  if (dirs->empty()) {
    ctx.con().printf("No subdirectories in %s\n", ctx.con().shown(*spec).c_str());
    return;
  }

  // Walks the names in order until the limit or a failure ends the loop.
  bool stop = false;
  dirs->for_each([&](std::string_view name) {
    if (stop || name.empty() || name[0] == '.') return;
    if (subdirs_full(ctx)) {
      // A table already full has no slot for this subdirectory.
      limit_reached(scan);
      stop = true;
      return;
    }
    child->assign(path);
    child->append(name);
    Text dirname = make_text(core, std::string_view(*child).substr(2));
    if (!dirname) {
      out_of_memory(scan);
      stop = true;
      return;
    }
    db.dirnames[db.ns] = std::move(dirname);
    child->push_back('\\');
    db.dirdisk[db.ns] = db.nv;
    ++db.ns;
    if (subdirs_full(ctx)) {
      limit_reached(scan);
      --db.ns;  // the subdirectory is dropped again and not walked
      db.dirnames[db.ns].reset();
      stop = true;
      return;
    }
    std::unique_ptr<DirSearch> inside = begin_search(ctx, *child + "*.*");
    if (!enterable(inside.get())) {
      --db.ns;  // an entry that leads to no directory of its own is no subdirectory
      db.dirnames[db.ns].reset();
      not_read(scan, w, inside->reach(), *child);
      return;
    }
    if (inside && walked_before(scan, w, *inside, *child)) {
      --db.ns;  // listed already, under the path it was first met by
      db.dirnames[db.ns].reset();
      return;
    }
    scan.cursubdir = static_cast<uint16_t>(db.ns - 1);
    walk(scan, w, *child, std::move(inside));
  });
}

}  // namespace

void katifl(Scan& scan, std::string_view path) {
  Walk w;
  Context& ctx = scan.ctx;
  // The directory the walk begins in is walked whatever its search says;
  // but a disk whose root could not be read at all (no medium in the
  // drive, an image that no longer opens) is no disk read in full, so that
  // its empty walk never takes the place of a disk already catalogued.
  std::unique_ptr<DirSearch> root = begin_search(ctx, std::string(path) + "*.*");
  if (root && root->reach() == Reach::kNoDirectory) scan.cut = true;
  walk(scan, w, path, std::move(root));
}

}  // namespace disklore
