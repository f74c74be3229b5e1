#pragma once
// The benchmark catalogue of the reports: 16,379 files on 70 disks with 600
// subdirectories ("Root" included), comments and categories on about a
// third of the files. Made the same on every run (a fixed pseudo-random
// sequence), with what a real collection has: names and extensions that
// recur across disks, disk names that begin alike, directories whose files
// were copied at one moment and so share date and time, texts in both
// cases. Each disk's subdirectories and files come in the order a scan
// records them.

#include <cstdint>
#include <cstdio>
#include <string>

#include "database/database.h"

namespace bench {

inline constexpr uint16_t kFiles = 16379;
inline constexpr uint16_t kDisks = 70;
inline constexpr uint16_t kSubdirs = 600;  // "Root" included

class Sequence {
 public:
  uint32_t next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 33);
  }
  uint32_t below(uint32_t n) { return next() % n; }
  template <class T, size_t N>
  const T& pick(const T (&pool)[N]) {
    return pool[below(N)];
  }

 private:
  uint64_t state_ = 0x5EED;
};

// The database with its tables created at exactly these sizes; false when
// the core budget cannot hold it. A smaller `files` spreads fewer files
// over the same disks and subdirectories, for a measure of how a walk
// grows with the catalogue.
inline bool build_catalogue(disklore::Database& db, disklore::CoreMeter& core,
                            uint16_t files = kFiles) {
  using namespace disklore;
  static const char* const kDiskWords[] = {"WORK",   "GAMES",  "ACCOUNTS", "LETTERS", "UTIL",
                                           "BACKUP", "SOURCE", "AB",       "ABC",     "PHOTO"};
  static const char* const kTops[] = {"\\SRC",  "\\GAMES", "\\DOCS", "\\UTIL",
                                      "\\TEMP", "\\WP",    "\\DATA", "\\BIN"};
  static const char* const kSubs[] = {"OLD", "NEW", "ARCADE", "1988", "1989", "LIB", "INC"};
  static const char* const kStems[] = {"README", "SETUP",  "INSTALL", "DATA",   "REPORT",
                                       "LETTER", "MAIN",   "UTIL",    "GAME",   "PIC",
                                       "TAXES",  "CONFIG", "NOTES",   "BUDGET", "PROG"};
  static const char* const kExts[] = {"TXT", "EXE", "COM", "BAS", "DOC", "DAT", "C",
                                      "H",   "OBJ", "",    "BAT", "WK1", "PIC", "SYS"};
  static const char* const kCategories[] = {"System",
                                            "Games",
                                            "Utility",
                                            "Letters",
                                            "Taxes",
                                            "games",
                                            "work",
                                            "Source",
                                            "Docs",
                                            "\x81"
                                            "ber"};
  static const char* const kCommentWords[] = {"Copy of",   "Notes on",  "Old version of",
                                              "Runs with", "Backup of", "letter to",
                                              "Needs",     "Draft"};
  if (!create_tables(db, core, files, kDisks, kSubdirs)) return false;
  Sequence seq;
  char buf[80];
  uint16_t files_left = files, subdirs_left = kSubdirs - 1;
  for (uint16_t d = 0; d < kDisks; ++d) {
    const uint16_t disks_left = static_cast<uint16_t>(kDisks - d);
    const uint16_t nsub = static_cast<uint16_t>(subdirs_left / disks_left);
    const uint16_t nfiles = static_cast<uint16_t>(files_left / disks_left);
    subdirs_left = static_cast<uint16_t>(subdirs_left - nsub);
    files_left = static_cast<uint16_t>(files_left - nfiles);

    auto disk = make_owned<DiskRec>(core);
    if (!disk) return false;
    std::snprintf(buf, sizeof buf, "%s%u", seq.pick(kDiskWords), d % 3 ? d : 0u);
    disk->set_name(pad_name(std::string(buf).substr(0, 11)));
    disk->total = 1457664;
    disk->free = seq.below(200) * 1024u;
    disk->nfiles = nfiles;
    disk->nsubdirs = nsub;
    disk->indexed = static_cast<uint16_t>((1990 - 1980) * 512 + 3 * 32 + 1 + d % 28);
    disk->bootable = d % 10 == 0 ? 'Y' : 'N';
    db.disktab[db.nv++] = std::move(disk);

    // The disk's directories: Root, then its subdirectories in scan order.
    const uint16_t first_sub = db.ns;
    for (uint16_t k = 0; k < nsub; ++k) {
      const char* top = kTops[(d + k / 2) % 8];
      if (k % 2 == 0)
        std::snprintf(buf, sizeof buf, "%s%u", top, k / 2);
      else
        std::snprintf(buf, sizeof buf, "%s%u\\%s", top, k / 2, seq.pick(kSubs));
      db.dirdisk[db.ns] = d;
      db.dirnames[db.ns] = make_text(core, buf);
      if (!db.dirnames[db.ns]) return false;
      ++db.ns;
    }
    for (uint16_t i = 0; i < nfiles; ++i) {
      // Files of one directory run together; a directory's files were
      // mostly copied at one moment.
      const uint16_t dir_index = static_cast<uint16_t>(i * (nsub + 1) / nfiles);
      const uint16_t subdir = dir_index == 0 ? 0 : static_cast<uint16_t>(first_sub + dir_index - 1);
      const uint16_t copied_date = static_cast<uint16_t>((3 + (d + dir_index) % 12) * 512 +
                                                         (1 + dir_index % 12) * 32 + 1 + d % 28);
      auto rec = make_owned<FileRec>(core);
      if (!rec) return false;
      const char* stem = seq.pick(kStems);
      std::snprintf(buf, sizeof buf, "%s%u", stem, seq.below(4) ? seq.below(100) : 0u);
      rec->set_name(std::string(buf).substr(0, 8));
      rec->set_ext(seq.pick(kExts));
      if (seq.below(3)) {
        rec->date = copied_date;
        rec->time = static_cast<uint16_t>(1 * 2048);
      } else {
        rec->date = static_cast<uint16_t>(seq.below(15) * 512 + (1 + seq.below(12)) * 32 + 1 +
                                          seq.below(28));
        rec->time =
            static_cast<uint16_t>(seq.below(24) * 2048 + seq.below(60) * 32 + seq.below(30));
      }
      rec->size = static_cast<int32_t>(seq.below(4) ? seq.below(40000) : seq.below(400000));
      rec->disk = d;
      rec->subdir = subdir;
      if (seq.below(3) == 0) {
        std::snprintf(buf, sizeof buf, "%s %s, disk %u", seq.pick(kCommentWords), stem,
                      seq.below(50));
        rec->comment = make_text(core, buf);
        if (!rec->comment) return false;
      }
      if (seq.below(3) == 0) {
        rec->category = make_text(core, seq.pick(kCategories));
        if (!rec->category) return false;
      }
      db.fileorder[db.nf] = db.nf;
      db.filetab[db.nf++] = std::move(rec);
    }
  }
  return db.nf == files && db.ns == kSubdirs && db.nv == kDisks;
}

}  // namespace bench
