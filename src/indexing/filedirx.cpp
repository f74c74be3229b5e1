#include "indexing/filedirx.h"

#include <memory>

namespace disklore {

namespace {

constexpr int kBell = 7;
constexpr uint8_t kReadOnlyArchive = attr::kReadOnly | attr::kArchive;  // 21h
constexpr uint16_t kReserve = 512;  // core kept back while a directory is recorded
constexpr size_t kLabelSize = 12;

void out_of_memory(Context& ctx) {
  ctx.con().printf("%cOut of memory in FILEDIRX\n", kBell);
}

// The file limit: the table is full when nf reaches maxfiles, or its
// capacity, whichever is lower (a database loaded full leaves no room).
bool files_full(const Context& ctx) {
  return ctx.db.nf >= ctx.settings.maxfiles || ctx.db.nf >= ctx.db.filetab.size();
}

}  // namespace

char drive_letter(std::string_view drive) {
  if (drive.empty()) return 0;
  int n = static_cast<unsigned char>(drive[0]) & 0x1F;
  if (n < 1 || n > 26) return 0;
  return static_cast<char>('A' + n - 1);
}

Text FILEDIRX_label(Context& ctx, std::string_view spec) {
  char letter = drive_letter(spec);
  if (letter == 0) return Text();
  std::optional<std::string> label = ctx.platform.drives.read_label(letter);
  if (!label) return Text();
  Text text = make_owned_sized<std::string>(ctx.core(), kLabelSize);
  if (!text) {
    out_of_memory(ctx);
    return text;
  }
  text->assign(*label, 0, 11);
  if (text->size() < 11) text->append(11 - text->size(), ' ');
  return text;
}

std::optional<NameList> FILEDIRX(Context& ctx, std::string_view spec, Wanted wanted) {
  std::vector<DirEntry> entries;
  find_all(ctx, spec, wanted, &entries);
  return FILEDIRX(ctx, entries, wanted);
}

void find_all(Context& ctx, std::string_view spec, Wanted wanted, std::vector<DirEntry>* into) {
  into->clear();
  std::unique_ptr<DirSearch> search =
      ctx.platform.drives.find_first(spec, static_cast<uint8_t>(wanted));
  DirEntry e;
  while (search && search->next(e)) into->push_back(std::move(e));
}

std::optional<NameList> FILEDIRX(Context& ctx, const std::vector<DirEntry>& entries,
                                 Wanted wanted) {
  std::optional<NameList> list = NameList::make(ctx.core());
  if (!list) {
    out_of_memory(ctx);
    return list;
  }
  Database& db = ctx.db;
  const uint8_t want = static_cast<uint8_t>(wanted) | kReadOnlyArchive;
  // Room for every name accepted, so that the block grows in place; the
  // core is still taken name by name.
  size_t room = 0;
  for (const DirEntry& e : entries)
    if ((e.attr | kReadOnlyArchive) == want) room += e.name.size() + 1;
  list->reserve(room);
  for (const DirEntry& e : entries) {
    const uint8_t has = e.attr | kReadOnlyArchive;
    if (has != want) continue;
    if (!list->append(e.name)) {
      out_of_memory(ctx);
      return std::nullopt;
    }
    if (has == (attr::kDirectory | kReadOnlyArchive)) continue;
    if (files_full(ctx)) {
      // A table already full has no slot for this file.
      ctx.con().printf("%cReached limit of %d files\n", kBell, ctx.settings.maxfiles);
      break;
    }
    Owned<FileRec> rec = make_owned<FileRec>(ctx.core());
    if (!rec) {
      out_of_memory(ctx);
      return std::nullopt;
    }
    std::string_view name = e.name;
    size_t dot = name.find('.');
    rec->set_name(name.substr(0, dot));
    if (dot != std::string_view::npos) rec->set_ext(name.substr(dot + 1));
    rec->date = e.date;
    rec->time = e.time;
    rec->size = static_cast<int32_t>(e.size);
    rec->disk = db.nv;
    rec->subdir = ctx.cursubdir;
    db.filetab[db.nf] = std::move(rec);
    db.fileorder[db.nf] = db.nf;
    ++db.nf;
    if (files_full(ctx)) {
      ctx.con().printf("%cReached limit of %d files\n", kBell, ctx.settings.maxfiles);
      --db.nf;  // the file just stored is dropped again
      db.filetab[db.nf].reset();
      break;
    }
    if (ctx.core().core_left() < kReserve) {
      ctx.con().printf("%cAlmost out of memory, directory partially processed\n", kBell);
      break;
    }
  }
  return list;
}

}  // namespace disklore
