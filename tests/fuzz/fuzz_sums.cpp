// Arbitrary bytes as the checksums file beside a catalogue, read by the G
// command: the load must never crash, must keep the catalogue whatever the
// file holds, and must leave a checksums table that names live records
// only. What it kept, written out and read again, gives the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/context.h"
#include "fuzz_machine.h"
#include "storage/getkat.h"
#include "storage/sum_file.h"
#include "storage/write_database.h"

namespace {

using namespace disklore;

struct Loader : fuzz::Machine {
  Loader() : Machine(CoreMeter::kUnlimited, Key{'\r', 0x1C}) {
    if (!create_tables(ctx.db, core, 64, 8, 8)) std::abort();
  }

  void disk(std::string_view name) {
    Owned<DiskRec> d = make_owned<DiskRec>(core);
    d->set_name(name);
    ctx.db.disktab[ctx.db.nv++] = std::move(d);
  }
  void file(std::string_view name, std::string_view ext, uint16_t disk, uint16_t subdir,
            uint32_t size) {
    Owned<FileRec> f = make_owned<FileRec>(core);
    f->set_name(name);
    f->set_ext(ext);
    f->disk = disk;
    f->subdir = subdir;
    f->size = size;
    f->date = 0x1021;
    f->time = 0x6000;
    ctx.db.fileorder[ctx.db.nf] = ctx.db.nf;
    ctx.db.filetab[ctx.db.nf++] = std::move(f);
  }

  std::string sums() {
    auto out = files.open("SUMS", OpenMode::kWriteBinary);
    if (!write_sums(records_of(ctx.db), ctx.db.sums, *out)) std::abort();
    out->close();
    return *files.get("SUMS");
  }
};

// The catalogue every input is read against: a disk GAMES with \ARCADE,
// two disks of one name, files sharing keys.
std::string catalogue() {
  Loader l;
  l.disk("GAMES      ");
  l.disk("TWIN       ");
  l.disk("TWIN       ");
  l.ctx.db.dirnames[1] = make_text(l.core, "\\ARCADE");
  l.ctx.db.dirdisk[1] = 0;
  l.ctx.db.ns = 2;
  l.file("COMMAND", "COM", 0, 0, 25307);
  l.file("PAC", "EXE", 0, 1, 51200);
  l.file("SAME", "DAT", 1, 0, 10);
  l.file("SAME", "DAT", 1, 0, 10);
  l.file("SAME", "DAT", 2, 0, 10);
  auto out = l.files.open("CAT", OpenMode::kWriteBinary);
  if (!write_database(l.ctx.db, *out)) std::abort();
  out->close();
  return *l.files.get("CAT");
}

// Loads the catalogue with `sums` beside it; what the load kept, written.
std::string load(const std::string& cat, const std::string& sums) {
  Loader l;
  l.files.put("DISKLORE.DIR", cat);
  l.files.put("DISKLORE.DIR.SUM", sums);
  getkat(l.ctx);
  if (l.ctx.db.nf != 5 || l.ctx.db.nv != 3) std::abort();  // the catalogue is kept
  if (!check_invariants(l.ctx.db, nullptr)) std::abort();
  return l.sums();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string cat = catalogue();
  const std::string once = load(cat, std::string(reinterpret_cast<const char*>(data), size));
  if (load(cat, once) != once) std::abort();
  return 0;
}
