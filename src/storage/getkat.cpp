#include "storage/getkat.h"

#include <algorithm>
#include <string>

#include "lineio/stream_io.h"
#include "prompts/prompts.h"
#include "storage/complete_name.h"
#include "storage/read_database.h"
#include "storage/record_codec.h"
#include "storage/sum_file.h"

namespace disklore {

namespace {

constexpr uint16_t kNameSize = 60;

// The tables were made with the limits as capacities; a count is held to
// both, should they ever differ.
LoadLimits limits_of(const Context& ctx) {
  const Settings& s = ctx.settings;
  const Database& db = ctx.db;
  return LoadLimits{std::min<size_t>(s.maxdisks, db.disktab.size()),
                    std::min<size_t>(s.maxsubdirs, db.dirnames.size()),
                    std::min<size_t>(s.maxfiles, db.filetab.size())};
}

// Reads the file into records of its own: the database in core is only
// looked at for its capacities. It stays in core, and counts against the
// core budget, until the load is complete. The line buffer is taken for the
// whole of the reading.
LoadResult load_file(Context& ctx, Reader& in, const std::string& name) {
  Console& con = ctx.con();
  LoadResult r;
  {
    Owned<char> line_buffer = make_owned_sized<char>(ctx.core(), kLineBytes);
    if (!line_buffer) {
      r.outcome = LoadOutcome::kOutOfCore;
      return r;
    }
    con.write("\nLoading...");
    r = read_database(in, limits_of(ctx), ctx.core());
  }
  if (r.outcome == LoadOutcome::kNotDatabase) {
    con.printf("%c\n%s is not a DISKLORE database!\n", kBell, name.c_str());
  } else if (r.outcome == LoadOutcome::kTooLarge) {
    con.printf("%cDatabase too large, has %d files, %d disks, %d subdirectories.\n", kBell, r.nf,
               r.nv, r.ns);
    con.write("Configuration info must be changed to read this database.\n");
  }
  return r;
}

// The failing file and the one before it, so that the user can find the
// damage. With no file before (file 0 failed) the line is left out; what
// was not read of the failing file shows as empty.
void report_read_error(Console& con, const LoadResult& r) {
  const LoadProgress& progress = r.progress;
  const LoadedTables& fresh = r.tables;
  con.printf("%c\nError reading database, nv, ns, nf = %d, %d, %d.\n", kBell, progress.disk,
             progress.subdir, progress.file);
  if (progress.file < 1) return;
  auto volume = [&fresh](const FileRec& f) -> std::string {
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
void put_in_place(Context& ctx, LoadedTables& fresh) {
  Database& db = ctx.db;
  if (db.nv > 0) freeall(db, ctx.con());
  db.sums.clear();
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

// The checksums file beside the catalogue just put in place, when there is
// one: each line's checksums go to its record. A damaged line, or one that
// no record matches, is dropped with a notice; the catalogue stays loaded
// whatever the file holds.
void load_sums(Context& ctx, const std::string& name) {
  Console& con = ctx.con();
  Files& files = ctx.platform.files;
  const std::string sum_name = sum_file_name(name);
  if (!files.exists(sum_name)) return;
  std::unique_ptr<Stream> file = files.open(sum_name, OpenMode::kReadBinary);
  if (!file) {
    con.printf("%cUnable to read %s, no checksums loaded\n", kBell, con.shown(sum_name).c_str());
    return;
  }
  Reader in(*file);
  const SumLoad load = read_sums(in, records_of(ctx.db), ctx.db.sums);
  file->close();
  for (const SumNotice& n : load.notices)
    con.printf("%c%s, dropped\n", kBell, con.shown(sum_notice_text(sum_name, n)).c_str());
  if (load.dropped > load.notices.size())
    con.printf("%llu more lines of %s dropped\n",
               static_cast<unsigned long long>(load.dropped - load.notices.size()),
               con.shown(sum_name).c_str());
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
    // A name no drive of the map can hold is not merely missing.
    con.printf(ctx.platform.files.outside_every_drive(name) ? "%cFile %s is outside every drive\n"
                                                            : "%cFile %s not found\n",
               kBell, name.c_str());
    return;
  }
  con.write("\n");  // the line the freeing of the old database began with
  Reader in(*file);
  LoadResult loaded = load_file(ctx, in, name);
  switch (loaded.outcome) {
    case LoadOutcome::kComplete:
      con.write("\n");
      if (!file->close()) con.printf("%cError closing file\n", kBell);
      put_in_place(ctx, loaded.tables);
      load_sums(ctx, name);
      return;
    case LoadOutcome::kOutOfCore:
      con.printf("\n%cOut of core in routine getkat, quit and restart recommended\n", kBell);
      file->close();
      return;
    case LoadOutcome::kReadError:
      report_read_error(con, loaded);
      break;
    case LoadOutcome::kNotDatabase:
    case LoadOutcome::kTooLarge:
      break;
  }
  file->close();
  reset_disk_system();
}

}  // namespace disklore
