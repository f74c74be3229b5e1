#include "indexing/katifl.h"

#include <optional>
#include <string>
#include <vector>

#include "indexing/filedirx.h"

namespace disklore {

namespace {

constexpr int kBell = 7;
constexpr size_t kWorkSize = 255;  // each of the two path buffers of a level

void out_of_memory(Context& ctx) {
  ctx.con().printf("%cOut of memory in routine katifl\n", kBell);
}

// The subdirectory limit: ns reaching maxsubdirs, or the tables' capacity
// when that is lower.
bool subdirs_full(const Context& ctx) {
  return ctx.db.ns >= ctx.settings.maxsubdirs || ctx.db.ns >= ctx.db.dirnames.size();
}

void limit_reached(Context& ctx) {
  ctx.con().printf("Reached limit of %d subdirectories\n", ctx.settings.maxsubdirs);
}

// One directory and its subtree; `listing` is the one buffer of entries of
// the whole walk, used up before the walk goes deeper.
void walk(Context& ctx, std::string_view path, std::vector<DirEntry>& listing) {
  Database& db = ctx.db;
  CoreMeter& core = ctx.core();
  // The search specification and the child path, each a work string.
  Owned<std::string> spec = make_owned_sized<std::string>(core, kWorkSize);
  Owned<std::string> child = spec ? make_owned_sized<std::string>(core, kWorkSize)
                                  : Owned<std::string>(nullptr, CoreRelease{});
  if (!spec || !child) return out_of_memory(ctx);
  spec->assign(path);
  spec->append("*.*");

  // One search for subdirectories finds every entry that a search for
  // plain files finds, and more, in the same order: FILEDIRX's two exact
  // tests run on the one listing, so each directory is read once.
  find_all(ctx, *spec, Wanted::kSubdirs, &listing);
  {
    std::optional<NameList> files = FILEDIRX(ctx, listing, Wanted::kFiles);
    if (!files) return out_of_memory(ctx);
    if (files->empty()) ctx.con().printf("No files found in %s\n", spec->c_str());
  }
  std::optional<NameList> dirs = FILEDIRX(ctx, listing, Wanted::kSubdirs);
  if (!dirs) return out_of_memory(ctx);
  if (dirs->empty()) {
    ctx.con().printf("No subdirectories in %s\n", spec->c_str());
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
    walk(ctx, *child, listing);
  });
}

}  // namespace

void katifl(Context& ctx, std::string_view path) {
  std::vector<DirEntry> listing;
  walk(ctx, path, listing);
}

}  // namespace disklore
