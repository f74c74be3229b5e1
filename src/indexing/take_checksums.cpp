#include "indexing/take_checksums.h"

#include <string>
#include <vector>

#include "indexing/filedirx.h"
#include "platform/console.h"
#include "prompts/prompts.h"

namespace disklore {

namespace {

// The DOS path of a file of the tables on its disk: "\\GAMES\\PLAY.EXE".
std::string dos_path(const Database& db, const FileRec& f) {
  std::string path = f.subdir == 0 ? std::string() : db.dirnames[f.subdir]->str();
  path += '\\';
  path += f.name_sv();
  if (!f.ext_sv().empty()) {
    path += '.';
    path += f.ext_sv();
  }
  return path;
}

}  // namespace

void take_checksums(Context& ctx, const DiskRec& disk, uint16_t first_file) {
  Database& db = ctx.db;
  Drives& drives = ctx.platform.drives;
  const char letter = drive_letter(ctx.settings.idxdrive);
  if (letter == 0 || !drives.reads_checksums(letter)) return;
  std::vector<std::string> paths;
  std::vector<uint64_t> sizes;
  for (uint16_t f = first_file; f < db.nf; ++f) {
    paths.push_back(dos_path(db, db.file(f)));
    sizes.push_back(db.file(f).size);
  }
  const DiskChecksums got = drives.disk_checksums(letter, paths, sizes);
  const std::vector<Sums>& sums = got.files;
  size_t unread = 0;
  for (uint16_t f = first_file; f < db.nf; ++f) {
    const size_t i = f - first_file;
    if (i < sums.size() && sums[i].has(Sums::kAll))
      db.sums.set_file(db.file(f), sums[i]);
    else
      ++unread;
  }
  db.sums.set_images(disk, got.images);
  Console& con = ctx.con();
  if (!got.why.empty()) {
    con.printf("%cNo checksums: %s\n", kBell, con.shown(got.why).c_str());
    return;
  }
  if (unread > 0)
    con.printf("%c%zu %s could not be read in full, recorded without checksums\n", kBell, unread,
               unread == 1 ? "file" : "files");
}

}  // namespace disklore
