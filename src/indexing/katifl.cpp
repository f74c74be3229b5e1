#include "indexing/katifl.h"

#include <memory>
#include <optional>
#include <string>

#include "indexing/filedirx.h"

namespace disklore {

namespace {

constexpr int kBell = 7;
constexpr size_t kWorkSize = 255;  // each of the two path buffers of a level

void out_of_memory(Context& ctx) {
  ctx.scan_cut = true;
  ctx.con().printf("%cOut of memory in routine katifl\n", kBell);
}

// The subdirectory limit: ns reaching maxsubdirs, or the tables' capacity
// when that is lower.
bool subdirs_full(const Context& ctx) {
  return ctx.db.ns >= ctx.settings.maxsubdirs || ctx.db.ns >= ctx.db.dirnames.size();
}

void limit_reached(Context& ctx) {
  ctx.scan_cut = true;
  ctx.con().printf("Reached limit of %d subdirectories\n", ctx.settings.maxsubdirs);
}

// FILEDIRX for files and then for subdirectories on one directory, read
// once: a search for subdirectories finds every entry that a search for
// plain files finds, and more, in the same order, so both exact tests run
// on each entry as it comes. Files are recorded as they are met; the names
// of the subdirectories are gathered and become their list only once the
// files' list is released, as the two searches would take the core. None
// when core ran out, with FILEDIRX's message.
std::optional<NameList> read_directory(Context& ctx, const std::string& spec) {
  std::string subdirs;  // each name ended by a NUL
  {
    std::optional<NameTally> files = NameTally::make(ctx.core());
    if (!files) {
      filedirx_out_of_memory(ctx);
      return std::nullopt;
    }
    bool recording = true;  // until the limit or the reserve ends the files' search
    std::unique_ptr<DirSearch> search =
        ctx.platform.drives.find_first(spec, static_cast<uint8_t>(Wanted::kSubdirs));
    DirEntry e;
    while (search && search->next(e)) {
      if (accepted(e, Wanted::kSubdirs)) {
        subdirs.append(e.name);
        subdirs.push_back('\0');
      } else if (recording && accepted(e, Wanted::kFiles)) {
        if (!files->append(e.name)) {
          filedirx_out_of_memory(ctx);
          return std::nullopt;
        }
        const Filed filed = record_file(ctx, e);
        if (filed == Filed::kOutOfMemory) return std::nullopt;
        recording = filed == Filed::kGoOn;
      }
    }
    if (files->empty()) ctx.con().printf("No files found in %s\n", ctx.con().shown(spec).c_str());
  }
  std::optional<NameList> dirs = NameList::make(ctx.core(), std::move(subdirs));
  if (!dirs) filedirx_out_of_memory(ctx);
  return dirs;
}

}  // namespace

void katifl(Context& ctx, std::string_view path) {
  Database& db = ctx.db;
  CoreMeter& core = ctx.core();
  // The search specification and the child path, each a work string.
  Owned<std::string> spec = make_owned_sized<std::string>(core, kWorkSize);
  Owned<std::string> child = spec ? make_owned_sized<std::string>(core, kWorkSize)
                                  : Owned<std::string>(nullptr, CoreRelease{});
  if (!spec || !child) return out_of_memory(ctx);
  spec->assign(path);
  spec->append("*.*");

  std::optional<NameList> dirs = read_directory(ctx, *spec);
  if (!dirs) return out_of_memory(ctx);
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
      limit_reached(ctx);
      stop = true;
      return;
    }
    child->assign(path);
    child->append(name);
    Text dirname = make_text(core, std::string_view(*child).substr(2));
    if (!dirname) {
      out_of_memory(ctx);
      stop = true;
      return;
    }
    db.dirnames[db.ns] = std::move(dirname);
    child->push_back('\\');
    db.dirdisk[db.ns] = db.nv;
    ctx.cursubdir = db.ns;
    ++db.ns;
    if (subdirs_full(ctx)) {
      limit_reached(ctx);
      --db.ns;  // the subdirectory is dropped again and not walked
      db.dirnames[db.ns].reset();
      stop = true;
      return;
    }
    katifl(ctx, *child);
  });
}

}  // namespace disklore
