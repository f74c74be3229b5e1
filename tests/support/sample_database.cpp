#include "support/sample_database.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace disklore::test {

void add_disk(Context& ctx, std::string_view name11, uint32_t total, uint32_t free, uint16_t nfiles,
              uint16_t nsubdirs, uint16_t indexed, char bootable) {
  Database& db = ctx.db;
  auto d = make_owned<DiskRec>(ctx.core());
  ASSERT_TRUE(d);
  d->set_name(name11);
  d->total = total;
  d->free = free;
  d->nfiles = nfiles;
  d->nsubdirs = nsubdirs;
  d->indexed = indexed;
  d->bootable = bootable;
  db.disktab[db.nv++] = std::move(d);
}

void add_subdir(Context& ctx, std::string_view path, uint16_t disk) {
  Database& db = ctx.db;
  db.dirnames[db.ns] = make_text(ctx.core(), path);
  db.dirdisk[db.ns] = disk;
  ++db.ns;
}

void add_file(Context& ctx, const NewFile& f) {
  Database& db = ctx.db;
  auto r = make_owned<FileRec>(ctx.core());
  ASSERT_TRUE(r);
  r->set_name(f.name);
  r->set_ext(f.ext);
  r->date = f.date;
  r->time = f.time;
  r->size = f.size;
  r->disk = f.disk;
  r->subdir = f.subdir;
  if (f.comment) r->comment = make_text(ctx.core(), *f.comment);
  if (f.category) r->category = make_text(ctx.core(), *f.category);
  db.fileorder[db.nf] = db.nf;
  db.filetab[db.nf++] = std::move(r);
}

void build_small(Context& ctx) {
  add_disk(ctx, "WORK       ", 362496, 1024, 2, 1, pack_date(2026, 12, 22), 'N');
  add_subdir(ctx, "\\GAMES", 0);
  add_file(ctx, {"README", "", pack_date(2026, 12, 1), pack_time(10, 30, 0), 1234, 0, 0,
                 std::nullopt, std::nullopt});
  add_file(ctx,
           {"PLAY", "EXE", pack_date(1990, 1, 15), pack_time(23, 59, 58), 100000, 0, 1, "fun", ""});
}

// 121 bytes.
const char kSmallDatabaseHex[] = R"(
  44 49 53 4B 4C 4F 52 45 0A          # 0   "DISKLORE" LF
  32 2E 30 31 0A                      # 9   "2.01" LF
  01 00  02 00  02 00                 # 14  nv 1, ns 2, nf 2
  57 4F 52 4B 20 20 20 20 20 20 20    # 20  "WORK" and 7 blanks
  00 88 05 00                         # 31  total 362496
  00 04 00 00                         # 35  free 1024
  02 00  01 00                        # 39  2 files, 1 subdirectory
  96 5D                               # 43  indexed 22.12.2026
  4E                                  # 45  not bootable
  00 00  52 6F 6F 74 0A               # 46  disk 0, "Root" LF
  00 00  5C 47 41 4D 45 53 0A         # 53  disk 0, "\GAMES" LF
  52 45 41 44 4D 45 00 00 00          # 62  README
  00 00 00 00                         # 71  no extension
  81 5D  C0 53                        # 75  1.12.2026 10:30:00
  D2 04 00 00                         # 79  1234 bytes
  00 00  00 00                        # 83  disk 0, Root
  20 20                               # 87  no comment, no category
  50 4C 41 59 00 00 00 00 00          # 89  PLAY
  45 58 45 00                         # 98  EXE
  2F 14  7D BF                        # 102 15.1.1990 23:59:58
  A0 86 01 00                         # 106 100000 bytes
  00 00  01 00                        # 110 disk 0, \GAMES
  43 66 75 6E 0A                      # 114 "C" "fun" LF
  43 0A                               # 119 "C" and an empty category
)";

void build_accented(Context& ctx) {
  add_disk(ctx, "JEUX       ", 362496, 1024, 2, 1, pack_date(2026, 12, 22), 'N');
  add_subdir(ctx, "\\CAF\x90", 0);
  add_file(ctx, {"TIR", "EXE", pack_date(1990, 1, 15), pack_time(23, 59, 58), 100000, 0, 1,
                 "Jeu de tir, tr\x8As rapide", "jeux \x8A"});
  add_file(ctx, {"CAFE", "TXT", pack_date(2026, 12, 1), pack_time(10, 30, 0), 1234, 0, 0, "caf\x82",
                 std::nullopt});
}

// 151 bytes.
const char kAccentedDatabaseHex[] = R"(
  44 49 53 4B 4C 4F 52 45 0A          # 0   "DISKLORE" LF
  32 2E 30 31 0A                      # 9   "2.01" LF
  01 00  02 00  02 00                 # 14  nv 1, ns 2, nf 2
  4A 45 55 58 20 20 20 20 20 20 20    # 20  "JEUX" and 7 blanks
  00 88 05 00                         # 31  total 362496
  00 04 00 00                         # 35  free 1024
  02 00  01 00                        # 39  2 files, 1 subdirectory
  96 5D                               # 43  indexed 22.12.2026
  4E                                  # 45  not bootable
  00 00  52 6F 6F 74 0A               # 46  disk 0, "Root" LF
  00 00  5C 43 41 46 90 0A            # 53  disk 0, "\CAFÉ" LF (É is 90h)
  54 49 52 00 00 00 00 00 00          # 61  TIR
  45 58 45 00                         # 70  EXE
  2F 14  7D BF                        # 74  15.1.1990 23:59:58
  A0 86 01 00                         # 78  100000 bytes
  00 00  01 00                        # 82  disk 0, \CAFÉ
  43                                  # 86  "C" and the comment:
  4A 65 75 20 64 65 20 74 69 72 2C 20 # 87  "Jeu de tir, très rapide" LF
  74 72 8A 73 20 72 61 70 69 64 65 0A #     (è is 8Ah)
  43 6A 65 75 78 20 8A 0A             # 111 "C" "jeux è" LF
  43 41 46 45 00 00 00 00 00          # 119 CAFE
  54 58 54 00                         # 128 TXT
  81 5D  C0 53                        # 132 1.12.2026 10:30:00
  D2 04 00 00                         # 136 1234 bytes
  00 00  00 00                        # 140 disk 0, Root
  43 63 61 66 82 0A                   # 144 "C" "café" LF (é is 82h)
  20                                  # 150 no category
)";

std::string unhex(std::string_view text) {
  std::string out;
  int nibbles = 0, value = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    value = value * 16 + v;
    if (++nibbles == 2) {
      out.push_back(static_cast<char>(value));
      nibbles = value = 0;
    }
  }
  return out;
}

void build_rich(Context& ctx) {
  add_disk(ctx, "GAMES      ", 1457664, 20480, 4, 2, pack_date(2026, 3, 4), 'Y');
  add_disk(ctx, "WORK 2     ", 737280, 0, 3, 1, pack_date(1988, 7, 9), 'N');
  add_subdir(ctx, "\\ARCADE", 0);
  add_subdir(ctx, "\\ARCADE\\OLD", 0);
  add_subdir(ctx, "\\LETTERS", 1);
  add_file(ctx, {"COMMAND", "COM", pack_date(1987, 4, 2), pack_time(12, 0, 0), 25307, 0, 0,
                 "The command interpreter", "System"});
  add_file(ctx, {"PAC", "EXE", pack_date(1989, 5, 6), pack_time(1, 2, 4), 51200, 0, 1, "Eats dots",
                 std::nullopt});
  add_file(ctx, {"README", "", pack_date(2000, 1, 1), pack_time(0, 0, 0), 0, 0, 2, "", "Docs"});
  add_file(ctx, {"A", "B", pack_date(2107, 12, 31), pack_time(23, 59, 58), 0x7FFFFFFF, 0, 0,
                 std::nullopt, std::nullopt});
  add_file(ctx, {"TO-MUM", "TXT", pack_date(1988, 7, 8), pack_time(9, 15, 30), 2048, 1, 3,
                 std::nullopt, "Family"});
  add_file(ctx, {"TAXES88", "WK1", pack_date(1988, 4, 15), pack_time(17, 0, 0), 9999, 1, 0,
                 "Quarterly, \\ and / and %s kept as typed", std::nullopt});
  add_file(ctx, {"AUTOEXEC", "BAT", pack_date(1988, 7, 9), pack_time(8, 0, 0), 128, 1, 0,
                 "Runs first", "System"});
  // Sorted by name, which the file does not keep.
  const uint16_t order[] = {3, 6, 0, 1, 2, 5, 4};
  for (uint16_t i = 0; i < 7; ++i) ctx.db.fileorder[i] = order[i];
}

void build_catalogue(Context& ctx, uint16_t nfiles) {
  add_disk(ctx, "ARCHIVE    ", 1457664, 4096, nfiles, 0, pack_date(2026, 5, 1), 'N');
  for (uint16_t i = 0; i < nfiles; ++i) {
    const std::string name = "FILE" + std::to_string(i);
    add_file(ctx, {name, "DAT", pack_date(2025, 1, 2), pack_time(3, 4, 6), 1000u + i, 0, 0,
                   "kept " + std::to_string(i), std::nullopt});
  }
}

std::string compare_databases(const Database& a, const Database& b) {
  char buf[200];
  if (a.nv != b.nv || a.ns != b.ns || a.nf != b.nf) {
    std::snprintf(buf, sizeof buf, "counts %u/%u/%u against %u/%u/%u", a.nv, a.ns, a.nf, b.nv, b.ns,
                  b.nf);
    return buf;
  }
  for (uint16_t d = 0; d < a.nv; ++d) {
    const DiskRec &x = a.disk(d), &y = b.disk(d);
    if (x.name != y.name || x.total != y.total || x.free != y.free || x.nfiles != y.nfiles ||
        x.nsubdirs != y.nsubdirs || x.indexed != y.indexed || x.bootable != y.bootable)
      return "disk " + std::to_string(d) + " differs";
  }
  for (uint16_t k = 0; k < a.ns; ++k)
    if (*a.dirnames[k] != *b.dirnames[k] || a.dirdisk[k] != b.dirdisk[k])
      return "subdirectory " + std::to_string(k) + " differs";
  auto text = [](const Text& t) { return t ? "[" + t->str() + "]" : std::string("none"); };
  for (uint16_t f = 0; f < a.nf; ++f) {
    const FileRec &x = a.file(f), &y = b.file(f);
    if (x.name != y.name || x.ext != y.ext || x.date != y.date || x.time != y.time ||
        x.size != y.size || x.disk != y.disk || x.subdir != y.subdir)
      return "file " + std::to_string(f) + " differs in its fixed part";
    if (text(x.comment) != text(y.comment))
      return "file " + std::to_string(f) + " comment " + text(x.comment) + " against " +
             text(y.comment);
    if (text(x.category) != text(y.category))
      return "file " + std::to_string(f) + " category " + text(x.category) + " against " +
             text(y.category);
  }
  return "";
}

std::string every_byte_but(std::string_view left_out) {
  std::string s;
  for (int b = 1; b < 256; ++b)
    if (left_out.find(static_cast<char>(b)) == std::string_view::npos)
      s.push_back(static_cast<char>(b));
  return s;
}

std::string hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

}  // namespace disklore::test
