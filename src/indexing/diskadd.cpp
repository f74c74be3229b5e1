#include "indexing/diskadd.h"

#include <algorithm>
#include <optional>
#include <string>

#include "database/diskdel.h"
#include "indexing/carry_over.h"
#include "indexing/filedirx.h"
#include "indexing/katifl.h"
#include "indexing/setlabel.h"
#include "indexing/take_checksums.h"
#include "patterns/wildmatch.h"
#include "prompts/prompts.h"

namespace disklore {

namespace {

constexpr uint16_t kNameSize = 12;

enum class Next { kNextDisk, kDone };

void out_of_core(Context& ctx) {
  ctx.con().printf("\n%cOut of core in routine diskadd, in core data for this disk garbaged\n",
                   kBell);
}

bool disks_full(Context& ctx) {
  if (ctx.db.nv < ctx.settings.maxdisks && ctx.db.nv < ctx.db.disktab.size()) return false;
  ctx.con().printf("Reached limit of %d disks\n", ctx.settings.maxdisks);
  return true;
}

// Bytes from the DOS 36h figures, formed wide and held at the largest 32-bit
// figure (a large folder or partition exceeds 4 GB).
uint32_t bytes_of(uint64_t clusters, const FreeSpace& fs) {
  uint64_t bytes = clusters * fs.sectors_per_cluster * fs.bytes_per_sector;
  return static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
}

// The name of a disk without a label; none with `next` set to what follows.
Line name_unlabelled(Context& ctx, char* option, Next* next) {
  Console& con = ctx.con();
  con.write("No volume name found, enter\n");
  con.write("    \x1b[1mL\x1b[0m - to write a label on the disk\n");
  con.write("    \x1b[1mE\x1b[0m - to enter a name to use without writing on disk\n");
  con.write("    \x1b[1mENTER\x1b[0m - to skip\n");
  con.write("Enter option L,E,ENTER: ");
  *option = static_cast<char>(fold_key(read_key(con, Echo::kYes)));
  con.write("\n");
  *next = Next::kDone;
  if (*option == 'L') return setlabel(ctx, ctx.settings.idxdrive);
  if (*option == 'E') {
    con.write("Enter name for this disk: ");
    Line name = getname(ctx, kNameSize);
    if (!name) {
      *next = Next::kNextDisk;
      return name;
    }
    *name = pad_name(*name);
    return name;
  }
  return Line();
}

// The disk's name: its label, or what the user gives a disk without one.
// None, with `next` set, when the pass ends here.
Line name_disk(Context& ctx, char* option, Next* next) {
  Line name = FILEDIRX_label(ctx, ctx.settings.idxpattern);
  if (!name) name = name_unlabelled(ctx, option, next);
  return name;
}

// The new disk's record at the end of disktab, stamped with today and the
// drive's space figures; none when core ran out.
DiskRec* new_disk(Context& ctx, const std::string& name) {
  Database& db = ctx.db;
  Owned<DiskRec> rec = make_owned<DiskRec>(ctx.core());
  if (!rec) {
    out_of_core(ctx);
    return nullptr;
  }
  rec->set_name(name);
  db.disktab[db.nv] = std::move(rec);
  DiskRec& disk = db.disk(db.nv);
  disk.indexed = pack_date(ctx.today.year, ctx.today.month, ctx.today.day);
  const char letter = drive_letter(ctx.settings.idxdrive);
  std::optional<FreeSpace> fs;
  if (letter != 0) fs = ctx.platform.drives.free_space(letter);
  // An invalid drive gives no figures: the disk is recorded with none.
  disk.total = fs ? bytes_of(fs->total_clusters, *fs) : 0;
  disk.free = fs ? bytes_of(fs->free_clusters, *fs) : 0;
  return &disk;
}

// Walks the disk's tree into the tables and counts what it found; true
// when the walk was cut short.
bool walk_disk(Context& ctx, DiskRec& disk) {
  Database& db = ctx.db;
  const uint16_t first_file = db.nf;
  const uint16_t first_subdir = db.ns;
  Scan scan(ctx);
  katifl(scan, ctx.settings.idxdrive);
  take_checksums(ctx, disk, first_file);
  disk.nfiles = static_cast<uint16_t>(db.nf - first_file);
  disk.nsubdirs = static_cast<uint16_t>(db.ns - first_subdir);
  disk.bootable = 'N';
  for (uint16_t f = first_file; f < db.nf; ++f) {
    const FileRec& r = db.file(f);
    if (wildmatch("COMMAND", r.name.data()) && wildmatch("COM", r.ext.data())) {
      disk.bootable = 'Y';
      break;
    }
  }
  ++db.nv;
  return scan.cut;
}

// The disk just read takes the place of disk `replaced`: the comments and
// categories carry over and the old disk goes. False when the new disk
// could not take its place (read in part, or out of core).
bool replace_disk(Context& ctx, uint16_t replaced, uint16_t first_file, bool cut,
                  const std::string& name11) {
  Console& con = ctx.con();
  if (cut) {
    // A disk read only in part must not take the place of its whole
    // record: that would lose the files not read, and their comments. The
    // part just read goes again and the old disk stays as it was.
    remove_disk(ctx.db, static_cast<uint16_t>(ctx.db.nv - 1));
    con.printf("\n%cVolume %s not read in full, the old entry is kept\n", kBell,
               con.shown(name11).c_str());
    return false;
  }
  // With the drive map's "follow", files moved within the disk keep their
  // texts too.
  const bool follow = ctx.platform.drives.follows_moves(drive_letter(ctx.settings.idxdrive));
  if (!carry_over(ctx, replaced, first_file) ||
      (follow && !carry_over_moved(ctx, replaced, first_file))) {
    out_of_core(ctx);
    return false;
  }
  if (diskdel(ctx, name11, "replaced") == 0)
    con.printf("\n\n%cInternal error, unable to remove old disk from database\n\n", kBell);
  return true;
}

// One pass: one disk read and recorded. kNextDisk to ask for another.
Next add_one(Context& ctx) {
  Console& con = ctx.con();
  Database& db = ctx.db;
  char option = ' ';
  con.write("\n");
  Next next = Next::kDone;
  Line name = name_disk(ctx, &option, &next);
  if (!name) return next;
  con.printf("Volume name: %s\n", con.shown(*name).c_str());

  const uint16_t first_file = db.nf;
  const int replaced = find_disk(db, *name);
  if (replaced >= 0) {
    con.write("This volume is already in the database, replace it (Y/N)? ");
    if (getyn(ctx) == 'N') return Next::kDone;
  }
  // The record is made while the typed or read name still holds its core.
  DiskRec* disk = new_disk(ctx, *name);
  if (!disk) return Next::kDone;
  const std::string name11 = *name;
  name.reset();
  const bool cut = walk_disk(ctx, *disk);
  if (replaced >= 0 && !replace_disk(ctx, static_cast<uint16_t>(replaced), first_file, cut, name11))
    return Next::kDone;
  db.modified = true;
  if (option == 'E') con.write("Name used but not written to disk\n");
  warn_low_core(ctx);
  return disks_full(ctx) ? Next::kDone : Next::kNextDisk;
}

}  // namespace

void diskadd(Context& ctx) {
  if (disks_full(ctx)) return;
  for (;;) {
    ctx.con().write("\nHit SPACE bar to read next disk, any other key if done: ");
    if (read_key(ctx.con(), Echo::kNo) != ' ') return;
    const Next next = add_one(ctx);
    // The disk was read, whatever became of it: a drive that feeds itself
    // may put the next one in.
    ctx.platform.drives.disk_done(drive_letter(ctx.settings.idxdrive));
    if (next == Next::kDone) return;
  }
}

}  // namespace disklore
