#include "indexing/filedirx.h"

#include "prompts/prompts.h"

#include <memory>

namespace disklore {

namespace {

constexpr uint16_t kReserve = 512;  // core kept back while a directory is recorded
constexpr size_t kLabelSize = 12;

// The file limit: the table is full when nf reaches maxfiles, or its
// capacity, whichever is lower (a database loaded full leaves no room).
bool files_full(const Context& ctx) {
  return ctx.db.nf >= ctx.settings.maxfiles || ctx.db.nf >= ctx.db.filetab.size();
}

// The directory name in the new record's name (the part before its first
// ".", at most 8 characters) and extension (at most 3 after it), in one
// pass over the name: the record's fields are still zero-filled.
void split_name(std::string_view name, FileRec& rec) {
  size_t i = 0;
  for (; i < name.size() && name[i] != '.'; ++i)
    if (i < rec.name.size() - 1) rec.name[i] = name[i];
  for (size_t j = 0; j < rec.ext.size() - 1 && i + 1 + j < name.size(); ++j)
    rec.ext[j] = name[i + 1 + j];
}

void files_limit(Scan& scan) {
  scan.cut = true;
  scan.ctx.con().printf("%cReached limit of %d files\n", kBell, scan.ctx.settings.maxfiles);
}

}  // namespace

void filedirx_out_of_memory(Console& con) {
  con.printf("%cOut of memory in FILEDIRX\n", kBell);
}

void filedirx_out_of_memory(Scan& scan) {
  scan.cut = true;
  filedirx_out_of_memory(scan.ctx.con());
}

char drive_letter(std::string_view drive) {
  if (drive.empty()) return 0;
  int n = static_cast<unsigned char>(drive[0]) & 0x1F;
  if (n < 1 || n > 26) return 0;
  return static_cast<char>('A' + n - 1);
}

Line FILEDIRX_label(Context& ctx, std::string_view spec) {
  char letter = drive_letter(spec);
  if (letter == 0) return Line();
  std::optional<std::string> label = ctx.platform.drives.read_label(letter);
  if (!label) return Line();
  Line text = make_owned_sized<std::string>(ctx.core(), kLabelSize);
  if (!text) {
    filedirx_out_of_memory(ctx.con());
    return text;
  }
  text->assign(*label, 0, 11);
  if (text->size() < 11) text->append(11 - text->size(), ' ');
  return text;
}

Filed record_file(Scan& scan, const DirEntry& e) {
  Context& ctx = scan.ctx;
  Database& db = ctx.db;
  if (files_full(ctx)) {
    // A table already full has no slot for this file.
    files_limit(scan);
    return Filed::kDone;
  }
  Owned<FileRec> rec = make_owned<FileRec>(ctx.core());
  if (!rec) {
    filedirx_out_of_memory(scan);
    return Filed::kOutOfMemory;
  }
  split_name(e.name, *rec);
  rec->date = e.date;
  rec->time = e.time;
  rec->size = e.size;
  rec->disk = db.nv;
  rec->subdir = scan.cursubdir;
  // The disk's own words for the file become its comment; one the user
  // wrote is carried over on top of it when the disk replaces its old entry.
  if (!e.comment.empty()) {
    rec->comment = make_text(ctx.core(), e.comment);
    if (!rec->comment) {
      filedirx_out_of_memory(scan);
      return Filed::kOutOfMemory;
    }
  }
  db.filetab[db.nf] = std::move(rec);
  db.fileorder[db.nf] = db.nf;
  ++db.nf;
  if (files_full(ctx)) {
    files_limit(scan);
    --db.nf;  // the file just stored is dropped again
    db.filetab[db.nf].reset();
    return Filed::kDone;
  }
  if (ctx.core().core_left() < kReserve) {
    scan.cut = true;
    ctx.con().printf("%cAlmost out of memory, directory partially processed\n", kBell);
    return Filed::kDone;
  }
  return Filed::kGoOn;
}

std::optional<NameList> FILEDIRX(Scan& scan, std::string_view spec, Wanted wanted) {
  Context& ctx = scan.ctx;
  std::optional<NameList> list = NameList::make(ctx.core());
  if (!list) {
    filedirx_out_of_memory(scan);
    return list;
  }
  std::unique_ptr<DirSearch> search =
      ctx.platform.drives.find_first(spec, static_cast<uint8_t>(wanted));
  DirEntry e;
  while (search && search->next(e)) {
    if (!accepted(e, wanted)) continue;
    if (!list->append(e.name)) {
      filedirx_out_of_memory(scan);
      return std::nullopt;
    }
    if (wanted == Wanted::kSubdirs) continue;  // names only
    const Filed filed = record_file(scan, e);
    if (filed == Filed::kOutOfMemory) return std::nullopt;
    if (filed == Filed::kDone) break;
  }
  return list;
}

}  // namespace disklore
